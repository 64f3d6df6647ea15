// The mate tables against the values their construction gives by hand.
#include "mate/mate_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../board/board_test_support.h"

namespace {

// "5e" -> 40.
Square sq(const char* s) { return make_square(s[0] - '1', s[1] - 'a'); }

// An empty list leaves the board as constructed, which is how a case states that no source square
// exists.
Bitboard squares(const std::vector<const char*>& names) {
  Bitboard b;
  for (const char* n : names) b |= SquareBB[sq(n)];
  return b;
}

// The file is given by its digit in the square's name, hence the minus one; both end ranks are
// included, so 'b' to 'i' sets eight squares.
Bitboard file_run(int file_digit, char first, char last) {
  Bitboard b;
  for (char r = first; r <= last; ++r) b |= SquareBB[make_square(file_digit - 1, r - 'a')];
  return b;
}

class MateTables : public ::testing::Test {
 protected:
  void SetUp() override { init_board_once(); }
};

}  // namespace

TEST_F(MateTables, KnightPromotionRanks) {
  // A knight lands two ranks ahead: from rank 5 a Black knight just reaches rank 3, the last of
  // its zone. Ranks 1 and 2 are absent because no knight jump from them stays on the board.
  EXPECT_EQ(KnightPromotionRanksBB[Black], RANK3_BB | RANK4_BB | RANK5_BB);
  EXPECT_EQ(KnightPromotionRanksBB[White], RANK5_BB | RANK6_BB | RANK7_BB);
}

TEST_F(MateTables, CheckSourcesOfAKingInTheCentreAndOnTheEdge) {
  struct Case {
    const char* king;
    Color attacker;
    int slot;
    std::vector<const char*> expected;
  };
  // Sources are squares a piece moves from to reach a checking square. Against 5e a Black knight
  // checks from 4g or 6g, which it reaches from 3i, 5i or 7i. A promoted pawn checks like a gold,
  // but no such square around 5e lies in Black's zone, so that set is empty.
  const Case cases[] = {
      {"5e", Black, MC_PAWN, {"5g"}},
      {"5e", Black, MC_PAWN_PROMOTE, {}},
      {"5e", Black, MC_KNIGHT, {"3i", "5i", "7i"}},
      {"5e", White, MC_PAWN, {"5c"}},
      {"5e", White, MC_KNIGHT, {"3a", "5a", "7a"}},
      // The front square 5b lies in Black's zone: only promoting pawn moves check.
      {"5a", Black, MC_PAWN, {}},
      {"5a", Black, MC_PAWN_PROMOTE, {"4b", "4c", "5c", "6b", "6c"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MateCheckSourceBB[sq(c.king)][c.slot][c.attacker], squares(c.expected))
        << c.king << " slot " << c.slot << " attacker " << c.attacker;
}

TEST_F(MateTables, LanceSourcesSpanTheNeighbouringFiles) {
  // Black against 5a: all of files 4 and 6 plus 5b-5i.
  const Bitboard near_5a = file_run(4, 'a', 'i') | file_run(6, 'a', 'i') | file_run(5, 'b', 'i');
  EXPECT_EQ(NearKingAttackerBB[sq("5a")][LANCE - 1][Black], near_5a);
  // Two full files of nine squares plus the eight below the king.
  EXPECT_EQ(near_5a.popcount(), 26);
  // On file 1 only file 2 neighbours it.
  EXPECT_EQ(NearKingAttackerBB[sq("1a")][LANCE - 1][Black],
            file_run(2, 'a', 'i') | file_run(1, 'b', 'i'));
  EXPECT_EQ(MateCheckSourceBB[sq("1e")][MC_LANCE][Black],
            file_run(1, 'f', 'i') | file_run(2, 'f', 'i'));
}

TEST_F(MateTables, EveryEntryLeavesOutTheKingSquareAndUnionIsItsSlots) {
  for (Square k = 0; k < 81; ++k)
    for (Color c : {Black, White}) {
      for (int slot = 0; slot < MC_SLOT_NB; ++slot)
        EXPECT_FALSE(MateCheckSourceBB[k][slot][c].test(k));
      for (int i = 1; i < 8; ++i) EXPECT_FALSE(NearKingAttackerBB[k][i][c].test(k));
      const Bitboard(&m)[MC_SLOT_NB][2] = MateCheckSourceBB[k];
      // The lance slot is not part of the union, so code that reads only the union learns nothing
      // about lance checks.
      EXPECT_EQ(m[MC_UNION][c], m[MC_PAWN][c] | m[MC_PAWN_PROMOTE][c] | m[MC_KNIGHT][c] |
                                    m[MC_SILVER][c] | m[MC_GOLD][c]);
    }
}

TEST_F(MateTables, GoldAndSilverReachLiesInTheKingReach) {
  for (Square k = 0; k < 81; ++k)
    for (Color c : {Black, White}) {
      const Bitboard(&reach)[8][2] = NearKingAttackerBB[k];
      // What and_not leaves is the part of the first set outside the second, so an empty result
      // proves containment.
      EXPECT_TRUE(reach[GOLD - 1][c].and_not(reach[KING - 1][c]).empty());
      EXPECT_TRUE(reach[SILVER - 1][c].and_not(reach[KING - 1][c]).empty());
    }
}

TEST_F(MateTables, CornerKingsHaveSmallerNeighbourhoods) {
  // Three neighbours: a king steps onto at most their own neighbourhoods.
  const Bitboard corner = NearKingAttackerBB[sq("1a")][KING - 1][Black];
  EXPECT_EQ(
      corner,
      squares({"1a", "2a", "3a", "1b", "2b", "3b", "1c", "2c", "3c"}).and_not(SquareBB[sq("1a")]));
  EXPECT_LT(NearKingAttackerBB[sq("1a")][GOLD - 1][Black].popcount(),
            NearKingAttackerBB[sq("5e")][GOLD - 1][Black].popcount());
}

// The entry is the next square on the line from the first square through the second, however far
// apart they are: 5e through 3c gives 2b. It is SQ_NONE when that step leaves the board, when no
// line joins the two, or when they are equal.
TEST_F(MateTables, StepBeyond) {
  EXPECT_EQ(StepBeyond[sq("5e")][sq("5d")], sq("5c"));
  EXPECT_EQ(StepBeyond[sq("5e")][sq("5c")], sq("5b"));
  EXPECT_EQ(StepBeyond[sq("5b")][sq("5a")], SQ_NONE);
  EXPECT_EQ(StepBeyond[sq("5e")][sq("6g")], SQ_NONE);
  EXPECT_EQ(StepBeyond[sq("5e")][sq("5e")], SQ_NONE);
  EXPECT_EQ(StepBeyond[sq("5e")][sq("3c")], sq("2b"));
  EXPECT_EQ(StepBeyond[sq("1a")][sq("9i")], SQ_NONE);
  EXPECT_EQ(StepBeyond[sq("9e")][sq("7e")], sq("6e"));
}

TEST_F(MateTables, TwoStepsRingsCutByTheEdge) {
  EXPECT_EQ(TwoStepsBB[sq("5e")], squares({"5c", "3c", "3e", "3g", "5g", "7g", "7e", "7c"}));
  EXPECT_EQ(TwoStepsBB[sq("1a")], squares({"1c", "3c", "3a"}));
  EXPECT_EQ(TwoStepsBB[sq("5b")], squares({"5d", "3d", "3b", "7b", "7d"}));
}

TEST_F(MateTables, SilverSourcesOutsideTheZoneIncludeRetreatsFromIt) {
  // Against 5d (rank 4) a Black silver may promote leaving rank 3.
  const Bitboard retreats = squares({"5c", "4b", "6b", "4d", "6d", "3c", "7c"});
  // Only containment is tested, as the slot holds other sources too. From 3c, for example, a
  // silver retreats to 4d, promotes because it left the zone, and checks 5d sideways as a gold.
  EXPECT_EQ(MateCheckSourceBB[sq("5d")][MC_SILVER][Black] & retreats, retreats);
  const Bitboard mirrored = squares({"5g", "6h", "4h", "6f", "4f", "7g", "3g"});
  EXPECT_EQ(MateCheckSourceBB[sq("5f")][MC_SILVER][White] & mirrored, mirrored);
}
