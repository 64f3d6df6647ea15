/*
 * Checks what a Position answers about itself and about moves: repetition results, null moves,
 * declaration wins, pseudo-legality and legality, checks, pins, attackers and mate. Many tests
 * walk a table of cases, set up a TestPosition from an SFEN string, play a line or encode a move,
 * and compare the answer with the expected one. Two others feed in every 16-bit word and a large
 * set of random words, to show that malformed moves are refused. Squares are numbered file by
 * file, nine to a file, so 5a is 36 and 5i is 44.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "board/position.h"
#include "board_test_support.h"

namespace {

struct RepetitionCase {
  const char* name;
  const char* sfen;
  std::vector<std::string> line;
  // How many plies back the search may look: the kings need four to return, so a limit of 3 finds
  // nothing.
  int max_plies;
  // Seen from the side to move after the line, so the same perpetual check is rep_lose when the
  // checking side is to move and rep_win one ply later.
  RepetitionState expected;
};

const std::vector<RepetitionCase>& repetition_cases() {
  static const std::vector<RepetitionCase> cases = {
      {"kings out and back", SFEN_HIRATE, {"5i5h", "5a5b", "5h5i", "5b5a"}, 16, rep_draw},
      {"three plies are too few", SFEN_HIRATE, {"5i5h", "5a5b", "5h5i"}, 16, rep_none},
      {"the limit cuts the search", SFEN_HIRATE, {"5i5h", "5a5b", "5h5i", "5b5a"}, 3, rep_none},
      {"not yet back", SFEN_HIRATE, {"5i5h", "5a5b", "5h5i", "5b4b"}, 16, rep_none},
      // Black checks with every move of the cycle and is to move again.
      {"perpetual check by the side to move",
       "8k/R8/9/9/9/9/9/9/4K4 b - 1",
       {"9b9a", "1a1b", "9a9b", "1b1a"},
       16,
       rep_lose},
      {"perpetual check by the opponent",
       "8k/R8/9/9/9/9/9/9/4K4 b - 1",
       {"9b9a", "1a1b", "9a9b", "1b1a", "9b9a"},
       16,
       rep_win},
      // Black took a pawn that White dropped back: same board, Black's hand is bigger.
      {"superior hand",
       "8k/9/9/9/4p4/9/9/4R4/4K4 b p 1",
       {"5h5e", "1a2a", "5e5f", "2a1a", "5f5h", "P*5e"},
       16,
       rep_sup},
      // Black dropped a pawn that White took: same board, Black's hand is smaller.
      {"inferior hand",
       "4r3k/9/9/9/9/9/9/9/K8 b P 1",
       {"P*5e", "5a5e", "9i8i", "5e5d", "8i9i", "5d5a"},
       16,
       rep_inf},
  };
  return cases;
}

}  // namespace

TEST(PositionRepetition, Cases) {
  for (const RepetitionCase& c : repetition_cases()) {
    TestPosition t(c.sfen);
    play_line(t, c.line);
    EXPECT_EQ(t.pos.repetition_state(c.max_plies), c.expected) << c.name;
  }
}

TEST(PositionRepetition, StartPositionHasNone) {
  TestPosition t;
  EXPECT_EQ(t.pos.repetition_state(16), rep_none);
}

TEST(PositionRepetition, CheckingRuns) {
  TestPosition t("8k/R8/9/9/9/9/9/9/4K4 b - 1");
  play_line(t, {"9b9a", "1a1b", "9a9b", "1b1a", "9b9a"});
  // Three checking rook moves give 6: the run counts two plies for each checking move in a row.
  EXPECT_EQ(t.pos.state()->checking_run[Black], 6);
  EXPECT_EQ(t.pos.state()->checking_run[White], 0);
  play_line(t, {"1a1b", "5i5h"});
  // Black's 5i5h gives no check, which resets the run to zero.
  EXPECT_EQ(t.pos.state()->checking_run[Black], 0);
  EXPECT_EQ(t.pos.state()->checking_run[White], 0);
}

// The null-move record holds the hand of the side now to move, so a cycle that
// returns to it compares like hands; four plies after a pass is the first chance.
TEST(PositionRepetition, NullMoveRecordCarriesTheRightHand) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K4 b P 1");
  PositionState null_state;
  const HashKey board_key = t.pos.board_key();
  t.pos.make_null_move(&null_state);
  EXPECT_EQ(t.pos.board_key(), board_key ^ 1);
  EXPECT_EQ(t.pos.state()->plies_since_null_move, 0);
  EXPECT_EQ(t.pos.state()->hand, t.pos.hand(White));
  // A pass adds neither to the game ply nor, in the next line, to the node count.
  EXPECT_EQ(t.pos.game_ply(), 1);
  EXPECT_EQ(t.counter.nodes.load(), 0u);
  expect_state_consistent(t.pos);
  // White moves first after the pass, so these three plies bring its king home while Black's is
  // still on 5h; the fourth ply completes the cycle.
  play_line(t, {"5a5b", "5i5h", "5b5a"});
  EXPECT_EQ(t.pos.repetition_state(16), rep_none);
  play_line(t, {"5h5i"});
  EXPECT_EQ(t.pos.repetition_state(16), rep_draw);
}

TEST(PositionMake, NullMoveUnmakeRestores) {
  TestPosition t(SFEN_MATSURI);
  PositionState* const before = t.pos.state();
  const HashKey key           = t.pos.key();
  PositionState null_state;
  t.pos.make_null_move(&null_state);
  EXPECT_EQ(t.pos.side_to_move(), Black);
  expect_state_consistent(t.pos);
  t.pos.unmake_null_move();
  EXPECT_EQ(t.pos.side_to_move(), White);
  // Unmaking goes back to the very record that was current before, not to an equal copy.
  EXPECT_EQ(t.pos.state(), before);
  EXPECT_EQ(t.pos.key(), key);
}

namespace {

struct DeclarationCase {
  const char* name;
  const char* sfen;
  int rule;
  Move expected;
};

// Ten Black pieces in the zone (four of them big) and two pawns in hand make 28 points.
constexpr char Declare28[]      = "+R+RGGK1SS1/+B+B7/G1G6/9/9/9/9/9/4k4 b 2P 1";
// One pawn less in hand. Four big pieces at five points and six small ones at one make 26, so with
// the pawn it is 27, enough for White but one short for Black under EKR_CSA27.
constexpr char Declare27[]      = "+R+RGGK1SS1/+B+B7/G1G6/9/9/9/9/9/4k4 b P 1";
constexpr char WhiteDeclare27[] = "4K4/9/9/9/9/9/g1g6/+b+b7/+r+rggk1ss1 w p 1";

// Nine pieces besides the king stay refused even with 27 more points in hand, so the king does not
// count towards the ten. Try moves are written as from << 7 | to: 37 is 5b and 36 is 5a, and for
// White 43 is 5h and 44 is 5i.
const DeclarationCase DeclarationCases[] = {
    {"no rule", Declare28, EKR_NONE, move_none},
    {"rule 27, Black at 28", Declare28, EKR_CSA27, move_win},
    {"rule 27, Black at 27", Declare27, EKR_CSA27, move_none},
    {"rule 27, White at 27", WhiteDeclare27, EKR_CSA27, move_win},
    {"rule 24 needs 31", Declare28, EKR_CSA24, move_none},
    {"rule 24 at 31", "+R+RGGK1SS1/+B+B7/G1G6/9/9/9/9/9/4k4 b 5P 1", EKR_CSA24, move_win},
    {"ten in the zone with the king", "+R+RGGK2S1/+B+B7/G1G6/9/9/9/9/9/4k4 b S4N4L18P 1", EKR_CSA27,
     move_none},
    {"in check", "+R+RGGK1SS1/+B+B1s5/G1G6/9/9/9/9/9/4k4 b 2P 1", EKR_CSA27, move_none},
    {"king outside the zone", "+R+RGG2SS1/+B+B7/G1G6/4K4/9/9/9/9/4k4 b 2P 1", EKR_CSA27, move_none},
    {"start position rule 24", SFEN_HIRATE, EKR_CSA24, move_none},
    {"start position rule 27", SFEN_HIRATE, EKR_CSA27, move_none},
    {"start position try", SFEN_HIRATE, EKR_TRY, move_none},
    {"try square free", "9/4K4/9/9/9/9/9/9/8k b - 1", EKR_TRY, Move(37 << 7 | 36)},
    {"White try square free", "8K/9/9/9/9/9/9/4k4/9 w - 1", EKR_TRY, Move(43 << 7 | 44)},
    {"own piece on the try square", "4G4/4K4/9/9/9/9/9/9/8k b - 1", EKR_TRY, move_none},
    {"try square attacked", "5g3/4K4/9/9/9/9/9/9/8k b - 1", EKR_TRY, move_none},
    // The rook's line to the try square runs through the square the king leaves.
    {"try square attacked through the king", "9/4K4/9/9/9/9/9/9/4r3k b - 1", EKR_TRY, move_none},
};

}  // namespace

TEST(PositionDeclaration, Cases) {
  for (const DeclarationCase& c : DeclarationCases) {
    TestPosition t(c.sfen);
    EXPECT_EQ(t.pos.declaration_move(c.rule), c.expected) << c.name;
  }
}

// A 16-bit move holds no piece; move_from_move16() works it out from the position and adds the
// piece as it stands after the move, promoted if the move promotes.
TEST(PositionQuery, MoveFromMove16AddsPieceBits) {
  TestPosition black("4k4/9/9/4P4/9/9/9/9/4K4 b S 1");
  EXPECT_EQ(
      moved_piece_after(black.pos.move_from_move16(Move16(checked_usi_move(black.pos, "5d5c+")))),
      B_PRO_PAWN);
  TestPosition white("4k4/9/9/9/9/4p4/9/9/4K4 w s 1");
  // This is 5f5g+ for White: 41 is 5f and 42 is 5g, which lies in its promotion zone.
  const Move promote = white.pos.move_from_move16(Move16(42 | 41 << 7 | MOVE_PROMOTE));
  EXPECT_EQ(moved_piece_after(promote), W_PRO_PAWN);
  // In a drop the field above the destination holds the piece type instead of a square; 40 is 5e.
  EXPECT_EQ(moved_piece_after(white.pos.move_from_move16(Move16(40 | SILVER << 7 | MOVE_DROP))),
            W_SILVER);
}

// Every 16-bit word, completed and tested, as a move from the transposition table may be:
// out-of-range fields give no move, and every accepted move obeys the zone and dead-piece
// rules.
TEST(PositionQuery, EveryMove16IsHandledSafely) {
  const char* const sfens[] = {SFEN_HIRATE, SFEN_MATSURI, "8k/9/6NG1/9/9/9/9/9/4K4 b P 1",
                               "4k4/9/9/9/4+b4/9/9/4R4/4K4 b RBGSNLP 1",
                               "4K4/9/9/9/9/9/g1g6/+b+b7/+r+rggk1ss1 w p 1"};
  for (const char* sfen : sfens) {
    TestPosition t(sfen);
    const Position& pos         = t.pos;
    const Color us              = pos.side_to_move();
    const std::vector<Move> all = brute_force_pseudo_legal_moves(pos);
    for (uint32_t v = 0; v < 0x10000; ++v) {
      const Move m      = pos.move_from_move16(Move16(v));
      const bool normal = pos.is_pseudo_legal_move(m);
      const bool any    = pos.is_pseudo_legal_move_all(m);
      ASSERT_TRUE(any || !normal) << sfen << " " << v;
      if (!any) continue;
      // Converting back must return every bit, so a word with stray bits cannot pass as some other
      // move.
      ASSERT_EQ(to_move16(m), v);
      ASSERT_LT(move_to(m), SQUARE_NB);
      const Square to    = move_to(m);
      const int rank     = us == Black ? rank_of[to] : 8 - rank_of[to];
      const PieceType pt = is_drop(m) ? move_dropped_type(m) : type_of(pos.piece_on(move_from(m)));
      if (is_promotion(m)) {
        ASSERT_TRUE(EnemyField[us].test(to) || EnemyField[us].test(move_from(m))) << v;
      } else {
        // Reached by plain moves and drops alike: a pawn or lance there, or a knight on the last
        // two ranks, could never move again.
        ASSERT_FALSE((pt == PAWN || pt == LANCE) && rank == 0) << v;
        ASSERT_FALSE(pt == KNIGHT && rank <= 1) << v;
      }
      // Ties the test of a single word to the slow generator: whatever it accepts must be in that
      // list too.
      ASSERT_NE(std::find(all.begin(), all.end(), m), all.end());
    }
  }
}

// Arbitrary 32-bit words: the piece bits must match what the position would give.
TEST(PositionQuery, ArbitraryMoveWordsNeedConsistentPieceBits) {
  TestPosition t(SFEN_MATSURI);
  XorshiftRandom rng(99);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t r = rng.next();
    // Even rounds keep 21 bits, the 16-bit move and five above it. Without the random high bits
    // many more words come near a valid move.
    const Move m     = i % 2 ? Move(r) : Move(r & 0x1FFFFF);
    if (t.pos.is_pseudo_legal_move_all(m)) {
      EXPECT_EQ(m, t.pos.move_from_move16(to_move16(m)));
    }
  }
  // Squares end at 80, so 100 is refused as destination and as origin; below, 9 is no type that
  // can be dropped and 81 is the first square past the board.
  EXPECT_EQ(t.pos.move_from_move16(Move16(100 | 3 << 7)), move_none);
  EXPECT_EQ(t.pos.move_from_move16(Move16(3 | 100 << 7)), move_none);
  EXPECT_EQ(t.pos.move_from_move16(Move16(3 | 9 << 7 | MOVE_DROP)), move_none);
  EXPECT_EQ(t.pos.move_from_move16(Move16(81 | GOLD << 7 | MOVE_DROP)), move_none);
}

namespace {

struct MoveCase {
  const char* name;
  const char* sfen;
  const char* move;
  // Under the normal rules, which refuse non-promotions such as 9d9c by a pawn; the next field is
  // for the all rules.
  bool pseudo_legal_normal;
  bool pseudo_legal_all;
  bool legal;  // only read when pseudo-legal
};

// The rows show how the tests divide the work. Pseudo-legality already refuses a mating pawn drop
// and, in check, a move that neither moves the king nor stops the checker. A pinned piece leaving
// its line and a king staying under attack pass it and are caught by is_legal_move().
const MoveCase MoveCases[] = {
    // King on 1a, 2b and 1b covered by a gold, 2a by a knight: the pawn would mate.
    {"mating pawn drop", "8k/9/6NG1/9/9/9/9/9/4K4 b P 1", "P*1b", false, false, false},
    {"pawn drop, king escapes", "8k/9/7G1/9/9/9/9/9/4K4 b P 1", "P*1b", true, true, true},
    {"pawn drop, king takes", "8k/9/9/9/9/9/9/9/4K4 b P 1", "P*1b", true, true, true},
    {"pawn drop on a file with a pawn", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "P*5c", false, false,
     false},
    {"pawn drop on the last rank", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*1a", false, false, false},
    {"lance drop on the last rank", "4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*1a", false, false, false},
    {"knight drop on the second rank", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*1b", false, false, false},
    {"White knight drop on rank 8", "4k4/9/9/9/9/9/9/9/4K4 w n 1", "N*1h", false, false, false},
    {"knight drop on the third rank", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*1c", true, true, true},
    {"drop without the piece", "4k4/9/9/9/9/9/9/9/4K4 b N 1", "G*1c", false, false, false},
    {"promotion outside the zone", "4k4/9/9/9/9/9/4S4/9/4K4 b - 1", "5g5f+", false, false, false},
    {"promotion leaving the zone", "4k4/9/4S4/9/9/9/9/9/4K4 b - 1", "5c4d+", true, true, true},
    {"gold cannot promote", "4k4/9/9/4G4/9/9/9/9/4K4 b - 1", "5d5c+", false, false, false},
    {"knight to the second rank unpromoted", "4k4/9/9/6N2/9/9/9/9/4K4 b - 1", "3d2b", false, false,
     false},
    {"knight to the second rank promoted", "4k4/9/9/6N2/9/9/9/9/4K4 b - 1", "3d2b+", true, true,
     true},
    {"pawn into the zone unpromoted", "4k4/9/9/P8/9/9/9/9/4K4 b - 1", "9d9c", false, true, true},
    {"pawn to the last rank unpromoted", "4k4/P8/9/9/9/9/9/9/4K4 b - 1", "9b9a", false, false,
     false},
    {"lance to the second rank unpromoted", "4k4/9/L8/9/9/9/9/9/4K4 b - 1", "9c9b", false, true,
     true},
    {"rook in the zone unpromoted", "4k4/9/9/R8/9/9/9/9/4K4 b - 1", "9d9c", false, true, true},
    {"pinned gold along the pin", "4r4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", true, true, true},
    {"pinned gold off the pin", "4r4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h4h", true, true, false},
    {"pinned gold takes the pinner", "9/9/9/9/9/9/4r4/4G4/4K4 b - 1", "5h5g", true, true, true},
    {"king along the checking line", "4k4/9/9/9/9/9/9/9/r3K4 b - 1", "5i4i", true, true, false},
    {"king out of the line", "4k4/9/9/9/9/9/9/9/r3K4 b - 1", "5i5h", true, true, true},
    {"interposition", "4k4/9/9/9/9/9/9/9/r3K4 b G 1", "G*7i", true, true, true},
    {"drop not between checker and king", "4k4/9/9/9/9/9/9/9/r3K4 b G 1", "G*7h", false, false,
     false},
    {"capture of the checker", "4k4/9/9/9/9/9/9/R8/r3K4 b - 1", "9h9i", true, true, true},
    {"other move in check", "4k4/9/9/9/9/9/9/R8/r3K4 b - 1", "9h8h", false, false, false},
    {"own piece on the destination", SFEN_HIRATE, "5i4i", false, false, false},
    {"moving the opponent's piece", SFEN_HIRATE, "3c3d", false, false, false},
};

Move raw_usi_move(const Position& pos, const std::string& text) {
  // File and rank characters give file * 9 + rank, both from 0, so 5c is 4 * 9 + 2 = 38.
  auto square = [&](size_t i) { return Square((text[i] - '1') * 9 + (text[i + 1] - 'a')); };
  if (text[1] == '*') {
    const PieceType t = type_of(Piece(std::string(PieceToCharBW).find(text[0])));
    return pos.move_from_move16(Move16(square(2) | t << 7 | MOVE_DROP));
  }
  return pos.move_from_move16(
      Move16(square(2) | square(0) << 7 | (text.size() == 5 ? MOVE_PROMOTE : 0)));
}

}  // namespace

TEST(PositionQuery, PseudoLegalityAndLegality) {
  for (const MoveCase& c : MoveCases) {
    TestPosition t(c.sfen);
    const Move m = raw_usi_move(t.pos, c.move);
    EXPECT_EQ(t.pos.is_pseudo_legal_move(m), c.pseudo_legal_normal) << c.name;
    EXPECT_EQ(t.pos.is_pseudo_legal_move_all(m), c.pseudo_legal_all) << c.name;
    // The legality test builds on pseudo-legality, so it is not asked about moves that already
    // failed there.
    if (c.pseudo_legal_all) {
      EXPECT_EQ(t.pos.is_legal_move(m), c.legal) << c.name;
    }
  }
}

// The silver on 5c shields the king on 5a from the rook on 5h.
TEST(PositionQuery, DiscoveredChecks) {
  // The table below reads SquareBB before the first TestPosition exists, so the board tables must
  // be filled now.
  init_board_once();
  const struct {
    const char* name;
    const char* move;
    Bitboard checkers;
  } cases[] = {
      {"discovered and direct check together", "5c4b", SquareBB[43] | SquareBB[28]},
      {"discovered check alone", "5c6d", SquareBB[43]},
  };
  // The rook on 5h is 43 and the silver's new square 4b is 28. From 4b the silver attacks 5a
  // itself; from 6d it does not, leaving the rook as lone checker.
  for (const auto& c : cases) {
    TestPosition t("4k4/9/4S4/9/9/9/9/4R4/K8 b - 1");
    const Move m = checked_usi_move(t.pos, c.move);
    ASSERT_NE(m, move_none) << c.name;
    EXPECT_TRUE(t.pos.move_gives_check(m)) << c.name;
    t.play(m);
    EXPECT_EQ(t.pos.checkers(), c.checkers) << c.name;
  }
}

TEST(PositionQuery, PinsAndBlockers) {
  // A Black gold pinned by a White lance.
  TestPosition p("4l4/9/9/9/9/9/9/4G4/4K4 b - 1");
  EXPECT_EQ(p.pos.state()->king_line_blockers[Black], SquareBB[43]);
  EXPECT_EQ(p.pos.state()->pinners[Black], SquareBB[36]);
  // Square 50 is 6f, off the line, so emptying it changes nothing.
  EXPECT_EQ(p.pos.pinned_with_vacated(Black, 50), SquareBB[43]);
  // With the gold's square vacated nothing of Black is left between.
  EXPECT_EQ(p.pos.pinned_with_vacated(Black, 43), ZERO_BB);
  // Two Black pieces on the line: neither is pinned until the silver steps off it.
  TestPosition two("4l4/9/9/9/9/4S4/9/4G4/4K4 b - 1");
  EXPECT_EQ(two.pos.state()->king_line_blockers[Black], ZERO_BB);
  // Without the silver on 5f, square 41, the gold on 43 is the lone shield and becomes pinned.
  EXPECT_EQ(two.pos.pinned_with_vacated(Black, 41), SquareBB[43]);
  // Moving to 4e, square 31, leaves the line and pins the gold; going to 5g, square 42, keeps two
  // pieces between.
  EXPECT_EQ(two.pos.pinned_after_move(Black, 41, 31), SquareBB[43]);
  EXPECT_EQ(two.pos.pinned_after_move(Black, 41, 42), ZERO_BB);
}

TEST(PositionQuery, AttackersOfSquareBothColours) {
  TestPosition t(SFEN_MATSURI);
  const Bitboard& occ = t.pos.pieces();
  for (Square sq = 0; sq < 81; ++sq)
    EXPECT_EQ(
        t.pos.attackers_of_square_both(sq, occ),
        t.pos.attackers_of_square(Black, sq, occ) | t.pos.attackers_of_square(White, sq, occ));
}

TEST(PositionQuery, IsMated) {
  EXPECT_FALSE(TestPosition().pos.is_mated());
  // A gold on 1b backed by a pawn covers every square of the king on 1a.
  EXPECT_TRUE(TestPosition("8k/8G/8P/9/9/9/9/9/4K4 w - 1").pos.is_mated());
  // Without the pawn nothing guards the gold, so the king takes it.
  EXPECT_FALSE(TestPosition("8k/8G/9/9/9/9/9/9/4K4 w - 1").pos.is_mated());
}
