// Hand-built positions with the exact move the detector must return, each
// also tried from the other side, and the mirror property on generated ones.
#include <gtest/gtest.h>

#include <string>

#include "../board/board_test_support.h"
#include "mate/mate_check.h"
#include "mate_positions.h"

namespace {

Square sq(const std::string& s, size_t i) { return make_square(s[i] - '1', s[i + 1] - 'a'); }

// "G*5b" or "4c5b+" as the detector's 16-bit move; "" is no move.
Move16 move16(const std::string& usi) {
  if (usi.empty()) return 0;
  if (usi[1] == '*') {
    const PieceType pt = PieceType(std::string(PieceToCharBW).find(usi[0]));
    return Move16(sq(usi, 2) | pt << 7 | MOVE_DROP);
  }
  return Move16(sq(usi, 2) | sq(usi, 0) << 7 | (usi.size() > 4 ? MOVE_PROMOTE : 0));
}

// The same move seen after a 180-degree rotation.
Move16 rotated(Move16 m) {
  if (!m) return 0;
  const Move16 to = Move16(80 - move_to(m));
  return is_drop(m) ? Move16((m & ~0x7F) | to)
                    : Move16((m & 0xC000) | (80 - move_from(m)) << 7 | to);
}

mate_test::Board board_of(const Position& pos) {
  mate_test::Board b;
  for (Square s = 0; s < 81; ++s) b.cell[s] = pos.piece_on(s);
  for (Color c : {Black, White})
    for (PieceType t = PAWN; t <= GOLD; ++t) b.hand[c][t] = hand_count(pos.hand(c), t);
  b.side = pos.side_to_move();
  return b;
}

struct MateCase {
  const char* name;
  const char* sfen;
  const char* expected;  // "" when no mate is proven
  // From White's side, when ascending order picks another of several mates.
  const char* expected_flipped = nullptr;
};

// All with Black to move against White's king.
const MateCase mate_cases[] = {
    // Drops.
    {"the only mate is a pawn drop", "8k/9/6NG1/9/9/9/9/9/4K4 b P 1", ""},
    {"a rook drop before a gold drop", "3lkl3/9/4P4/9/9/9/9/9/4K4 b RG 1", "R*5b"},
    {"a gold drop that mates", "3lkl3/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"},
    {"a drop before a board move", "3lkl3/9/4PG3/9/9/9/9/9/4K4 b G 1", "G*5b"},
    {"the board move alone", "3lkl3/9/4PG3/9/9/9/9/9/4K4 b - 1", "4c5b"},
    {"the capturer is pinned off the line", "3lks2R/9/4P4/9/9/9/9/9/4K4 b G 1", "G*5b"},
    {"the capturer is pinned along the line", "3lkl3/9/4gS3/9/4L4/9/9/9/4K4 b G 1", ""},
    {"an undefended knight drop", "7nk/7bp/9/9/9/9/9/9/4K4 b N 1", "N*2c"},
    {"a knight drop a silver takes", "7nk/7sp/9/9/9/9/9/9/4K4 b N 1", ""},
    // Contact moves.
    {"a rook promotes onto a diagonal neighbour", "3lk4/9/6G2/9/9/5R3/9/9/4K4 b - 1", "4f4b+"},
    {"a lance mates only unpromoted on the third rank", "3l1l3/3nkn3/3bpb3/5S3/4L4/9/9/9/4K4 b - 1",
     "5e5c"},
    {"a candidate stepping along its line can be taken", "3lkg3/3p1p3/4S4/9/9/9/9/4L4/K8 b - 1",
     ""},
    {"a candidate stepping off its line gives double check", "3lkg3/3p5/4S4/6N2/9/9/9/4L4/K8 b - 1",
     "5c4b"},
    {"a silver that mates only promoted", "2k6/9/2S6/1N7/2+R6/3K5/9/9/9 b - 1", "7c7b+"},
    {"a silver that mates unpromoted", "8k/9/7PS/7NR/9/4K4/9/9/9 b - 1", "1c1b", "9g8h"},
    // Distance checks.
    {"a lance drop two squares in front", "7lk/7p1/9/9/9/9/9/9/4K4 b RL 1", "L*1c"},
    {"a rook drop two squares in front", "7lk/7p1/9/9/9/9/9/9/4K4 b R 1", "R*1c"},
    {"a pawn could be dropped in between", "7lk/7p1/9/9/9/9/9/9/4K4 b RLp 1", ""},
    {"the defender's own pawn bars the drop in between", "7lk/7p1/9/9/8p/9/9/9/4K4 b RLp 1",
     "L*1c"},
    {"a silver takes the rook two squares in front", "7lk/7s1/9/9/9/9/9/9/4K4 b R 1", ""},
    {"a silver could be dropped in between", "7lk/7p1/9/9/9/9/9/9/4K4 b RLs 1", ""},
    {"a rook from the zone promotes two squares away", "3lkl3/9/8R/9/9/9/9/9/4K4 b - 1", "1c5c+"},
    {"a dragon moves without promotion", "3lkl3/9/8+R/9/9/9/9/9/4K4 b - 1", "1c5c"},
    // Double and discovered checks.
    {"a pawn off the king's file promotes into double check",
     "3lk1g2/3sgPS2/9/7B1/9/9/9/9/4K4 b - 1", "4b4a+"},
    {"a pawn on the king's file uncovers nothing", "3lkg3/9/4P4/9/9/9/9/4L4/K8 b - 1", ""},
    {"a double check while the defender holds a silver and a lance",
     "6n2/8k/9/5BR1P/9/9/7K1/2B6/9 b S3Psl 1", "3d3b+"},
    {"a horse steps off the rook's line", "3R1+B1k1/9/9/7G1/9/9/9/9/2K6 b G 1", "4a2c"},
    {"a gold in hand could block the uncovered rook", "3R1+B1k1/9/9/7G1/9/9/9/9/2K6 b Gg 1", ""},
    {"a pawn in hand could block the uncovered rook", "3R1+B1k1/9/9/7G1/9/9/9/9/2K6 b Gp 1", ""},
    {"a silver could step in front of the uncovered rook", "3R1+B1k1/7s1/9/7G1/9/9/9/9/2K6 b G 1",
     ""},
    {"a silver guards the vacated square and taking it checks",
     "3R1+B1k1/6s2/9/7G1/9/9/9/9/2K6 b - 1", ""},
    {"a knight jumps off the dragon's line and promotes", "9/6p1k/5LN1N/8+R/8G/4K4/9/9/9 b - 1",
     "1c2a+"},
};

class MateInOne : public ::testing::Test {
 protected:
  void SetUp() override { init_board_once(); }
};

}  // namespace

TEST_F(MateInOne, HandBuiltCasesFromBothSides) {
  for (const MateCase& c : mate_cases) {
    TestPosition tp(c.sfen);
    const Move16 expected = move16(c.expected);
    EXPECT_EQ(tp.pos.mate_in_one(), expected) << c.name << ": " << c.sfen;
    if (expected) {
      EXPECT_TRUE(Mate::is_mating_move(tp.pos, expected)) << c.name;
    }

    const std::string other = mate_test::to_sfen(mate_test::flipped(board_of(tp.pos)));
    TestPosition flipped(other);
    const Move16 expected_white =
        c.expected_flipped ? move16(c.expected_flipped) : rotated(expected);
    EXPECT_EQ(flipped.pos.mate_in_one(), expected_white) << c.name << ": " << other;
  }
}

// The White code mirrors the Black code: whether a mate is found survives the
// colour flip. (The move itself may differ: squares are visited in ascending
// order on both sides, which the rotation reverses.)
TEST_F(MateInOne, MirrorPropertyOnGeneratedPositions) {
  mate_test::MatePositionGenerator gen(8128, 1);
  int mates = 0;
  for (int done = 0; done < 20000;) {
    const mate_test::Board b = gen.next();
    Position pos, other;
    PositionState st, other_st;
    if (!pos.set_from_sfen(mate_test::to_sfen(b), &st, nullptr) || pos.in_check()) continue;
    ASSERT_TRUE(other.set_from_sfen(mate_test::to_sfen(mate_test::flipped(b)), &other_st, nullptr));
    ++done;
    const Move16 m = pos.mate_in_one();
    mates += m != 0;
    EXPECT_EQ(m != 0, other.mate_in_one() != 0) << pos.to_sfen();
  }
  EXPECT_GT(mates, 0);
}

// The tables hold 81 king squares; without a king to mate there is nothing to find.
TEST_F(MateInOne, NoKingToMate) {
  for (const char* sfen : {"9/9/9/9/9/9/9/9/4K4 b G 1", "9/9/9/9/9/9/9/9/4k4 w GR 1"}) {
    TestPosition tp(sfen);
    EXPECT_EQ(tp.pos.mate_in_one(), 0) << sfen;
  }
}
