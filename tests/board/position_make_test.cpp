#include <gtest/gtest.h>

#include <cstring>

#include "board/evaluate.h"
#include "board/position.h"
#include "board_test_support.h"

namespace {

// Everything make and unmake touch, for an exact comparison.
struct Snapshot {
  Piece board[81];
  Bitboard by_color[2], by_type[PIECE_TYPE_BB_NB];
  Hand hands[2];
  Square kings[2];
  Color side;
  int ply;
  bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

Snapshot snapshot(const Position& pos) {
  Snapshot s{};  // value-initialised: the padding is zero too
  for (Square sq = 0; sq < 81; ++sq) s.board[sq] = pos.piece_on(sq);
  for (Color c : {Black, White}) {
    s.by_color[c] = pos.by_color(c);
    s.hands[c]    = pos.hand(c);
    s.kings[c]    = pos.king_square(c);
  }
  for (int t = 0; t < PIECE_TYPE_BB_NB; ++t) s.by_type[t] = pos.by_type(t);
  s.side = pos.side_to_move();
  s.ply  = pos.game_ply();
  return s;
}

// Counts leaves with the slow move list, and checks on the way that
// - the legality test agrees with "the mover's king is not attacked afterwards",
// - the gives-check test agrees with the checkers found after the move,
// - every record of a legal move equals one derived from scratch,
// - unmake restores the position exactly.
int64_t checked_perft(TestPosition& t, int depth) {
  Position& pos                     = t.pos;
  const Color us                    = pos.side_to_move();
  const std::string sfen_before     = pos.to_sfen();
  const Snapshot before             = snapshot(pos);
  const HashKey key_before          = pos.key();
  const int32_t material_before     = pos.material();
  PositionState* const state_before = pos.state();
  int64_t leaves                    = 0;
  for (Move m : brute_force_pseudo_legal_moves(pos)) {
    const bool legal = pos.is_legal_move(m);
    const bool check = pos.move_gives_check(m);
    t.play(m);
    const bool king_safe = pos.attackers_of_square(~us, pos.king_square(us)).empty();
    EXPECT_EQ(legal, king_safe) << sfen_before << " " << move_to_usi(m);
    if (legal) {
      EXPECT_EQ(check, pos.in_check()) << sfen_before << " " << move_to_usi(m);
      expect_state_consistent(pos);
      leaves += depth > 1 ? checked_perft(t, depth - 1) : 1;
    }
    t.undo(m);
    EXPECT_TRUE(snapshot(pos) == before) << sfen_before << " " << move_to_usi(m);
    EXPECT_EQ(pos.key(), key_before);
    EXPECT_EQ(pos.material(), material_before);
    EXPECT_EQ(pos.state(), state_before);
  }
  return leaves;
}

}  // namespace

// The reference counts come from two independent generators; matching them
// tests the pseudo-legality and legality tests together with make and unmake.
TEST(PositionMake, PerftReferenceCountsWithConsistencyChecks) {
  const std::vector<PerftCase> cases = perft_reference();
  ASSERT_GE(cases.size(), 80u);
  for (const PerftCase& c : cases) {
    TestPosition t(c.sfen);
    const int depth = c.sfen == SFEN_HIRATE ? 3 : 2;
    EXPECT_EQ(checked_perft(t, depth), c.counts[depth - 1]) << c.sfen;
  }
}

// Long random games from every reference position: the incremental record must
// stay equal to the one derived from scratch, and unwinding restores the start.
TEST(PositionMake, RandomPlayKeepsRecordsConsistent) {
  XorshiftRandom rng(20240601);
  for (const PerftCase& c : perft_reference()) {
    TestPosition t(c.sfen);
    const std::string start = t.pos.to_sfen();
    const HashKey start_key = t.pos.key();
    std::vector<Move> line;
    for (int ply = 0; ply < 60; ++ply) {
      const std::vector<Move> moves = brute_force_legal_moves(t.pos);
      if (moves.empty()) break;
      const Move m = moves[rng.next() % moves.size()];
      t.play(m);
      line.push_back(m);
      expect_state_consistent(t.pos);
      // The SFEN of the reached position reads back to the same key.
      TestPosition copy(t.pos.to_sfen());
      ASSERT_EQ(copy.pos.key(), t.pos.key()) << t.pos.to_sfen();
    }
    while (!line.empty()) {
      t.undo(line.back());
      line.pop_back();
    }
    EXPECT_EQ(t.pos.to_sfen(), start);
    EXPECT_EQ(t.pos.key(), start_key);
  }
}
