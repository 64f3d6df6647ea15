#include "search/perft.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board_test_support.h"

namespace {

uint64_t perft_total(const std::string& sfen, int depth) {
  TestPosition tp(sfen);
  std::ostringstream out;
  return Search::perft_divide(tp.pos, depth, out);
}

// Checkmating pawn drops on the last ply of a `depth`-ply tree. The reference counts take
// them for legal moves; the rules forbid them, and our generators leave them out.
uint64_t pawn_drop_mates_on_last_ply(TestPosition& tp, int depth) {
  Position& pos  = tp.pos;
  uint64_t found = 0;
  if (depth == 1) {
    const Color us       = pos.side_to_move();
    const Bitboard sq_bb = PawnEffectBB[pos.king_square(~us)][~us] & pos.empties();
    if (!hand_exists(pos.hand(us), PAWN) || !sq_bb) return 0;
    const Square sq = sq_bb.lsb();
    if (pos.pieces(us, PAWN) & FILE_BB[file_of[sq]]) return 0;
    const Move drop = make_move_drop(PAWN, sq, us);
    if (pos.in_check() && !(pos.checkers().exactly_one() &&
                            between_bb(pos.checkers().lsb(), pos.king_square(us)).test(sq)))
      return 0;
    tp.play(drop);
    MoveList replies;
    found = MoveGen::generate_legal_all(pos, replies.begin()) == replies.begin();
    tp.undo(drop);
    return found;
  }
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(pos, list.begin());
  for (ScoredMove* it = list.begin(); it != end; ++it) {
    tp.play(it->move);
    found += pawn_drop_mates_on_last_ply(tp, depth - 1);
    tp.undo(it->move);
  }
  return found;
}

struct KnownCount {
  const char* name;
  const char* sfen;
  int depth;
  uint64_t reference;
  uint64_t pawn_drop_mates;  // on the last ply, counted by the reference
};

TEST(Perft, KnownCounts) {
  std::vector<KnownCount> cases = {
      {"start", SFEN_HIRATE, 1, 30, 0},
      {"start", SFEN_HIRATE, 2, 900, 0},
      {"start", SFEN_HIRATE, 3, 25470, 0},
      {"start", SFEN_HIRATE, 4, 719731, 0},
      {"matsuri", SFEN_MATSURI, 1, 207, 0},
      {"matsuri", SFEN_MATSURI, 2, 28684, 0},
      {"matsuri", SFEN_MATSURI, 3, 4809015, 0},
      {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1, 593, 0},
      {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 2, 105677, 0},
  };
  cases.push_back({"start", SFEN_HIRATE, 5, 19861490, 0});
#ifndef ENGINE_SANITIZED
  cases.push_back(
      {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 3, 53399737, 6369});
#endif
  for (const KnownCount& c : cases)
    EXPECT_EQ(perft_total(c.sfen, c.depth) + c.pawn_drop_mates, c.reference)
        << c.name << " depth " << c.depth;
}

TEST(Perft, ReferencePositions) {
  const std::vector<PerftCase> cases = perft_reference();
  ASSERT_GE(cases.size(), 80u);
  for (const PerftCase& c : cases)
    for (int depth = 1; depth <= 3; ++depth) {
      if (c.counts[depth - 1] < 0) continue;
#ifdef ENGINE_SANITIZED
      if (depth == 3) continue;
#endif
      TestPosition tp(c.sfen);
      const uint64_t mates = pawn_drop_mates_on_last_ply(tp, depth);
      EXPECT_EQ(perft_total(c.sfen, depth) + mates, uint64_t(c.counts[depth - 1]))
          << c.sfen << " depth " << depth;
    }
}

TEST(Perft, PawnDropMatesAreNotCounted) {
  // The pawn drop on 1c would mate: it is no legal move.
  TestPosition tp("R5+B2/2K1S1SSk/9/9/7p1/9/9/9/1L1L1L3 b RBGSNLP3g3n16p 3");
  EXPECT_EQ(pawn_drop_mates_on_last_ply(tp, 1), 1u);
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(tp.pos, list.begin());
  for (ScoredMove* it = list.begin(); it != end; ++it) EXPECT_NE(move_to_usi(it->move), "P*1c");
}

TEST(Perft, DivideListsEachRootMoveThenTheTotal) {
  TestPosition tp;
  std::ostringstream out;
  EXPECT_EQ(Search::perft_divide(tp.pos, 1, out), 30u);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("1g1f: 1\n2g2f: 1\n", 0), 0u) << text;
  const std::string tail = "\n6i7h: 1\n\nNodes searched: 30\n\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  std::ostringstream out3;
  EXPECT_EQ(Search::perft_divide(tp.pos, 3, out3), 25470u);
  EXPECT_NE(out3.str().find("\n8g8f: 900\n"), std::string::npos) << out3.str();
  EXPECT_EQ(tp.pos.to_sfen(), SFEN_HIRATE);
  EXPECT_EQ(Search::perft(tp.pos, 2), 900u);

  // One reply per root move, then the total: each can go out under its own lock.
  std::vector<std::string> replies;
  Search::perft_divide(tp.pos, 2, [&](const std::string& r) { replies.push_back(r); });
  ASSERT_EQ(replies.size(), 31u);
  EXPECT_EQ(replies.front(), "1g1f: 30\n");
  EXPECT_EQ(replies.back(), "\nNodes searched: 900\n\n");
}

}  // namespace
