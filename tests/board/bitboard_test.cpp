/*
 * Checks the bitboard tables and the effect functions against slow references that walk the board
 * one coordinate step at a time. The references share no table with the code under test, apart
 * from single-square bitboards used as input. Slider results are compared over fixed extremes and
 * pseudo-random occupancies, step tables on every square, and the check candidate tables by trying
 * out moves. The fixture builds the tables before its first test runs. Most loops use ASSERT,
 * which ends the test at the first mismatch instead of printing thousands.
 */
#include "board/bitboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board_test_support.h"

namespace {

// Slow references built from file and rank coordinates only.
Bitboard ref_square(int file, int rank) {
  // Squares run down each file: 62 (file 6, rank 8) is the last bit of the first word, and 63
  // (file 7, rank 0) is bit 0 of the second.
  const int sq = file * 9 + rank;
  return sq < 63 ? Bitboard(1ULL << sq, 0) : Bitboard(0, 1ULL << (sq - 63));
}

bool ref_on_board(int f, int r) { return f >= 0 && f < 9 && r >= 0 && r < 9; }

// Walks from the square next to sq until the board ends or a piece blocks. The blocker itself
// belongs to the result, whatever its colour, while sq never does.
Bitboard ref_ray(Square sq, int df, int dr, const Bitboard& occ) {
  Bitboard b;
  for (int f = sq / 9 + df, r = sq % 9 + dr; ref_on_board(f, r); f += df, r += dr) {
    b |= ref_square(f, r);
    // Tested after the square is added; the other order would lose captures.
    if (occ.test(f * 9 + r)) break;
  }
  return b;
}

// dr is forward for Black (towards rank a) and mirrored for White.
Bitboard ref_steps(Square sq, Color c, const std::vector<std::pair<int, int>>& steps) {
  Bitboard b;
  for (auto [df, dr] : steps) {
    // From square 40 (file 4, rank 4) a pawn step of +1 gives rank 3, square 39, for Black and
    // rank 5, square 41, for White.
    const int f = sq / 9 + df, r = sq % 9 + (c == Black ? -dr : dr);
    if (ref_on_board(f, r)) b |= ref_square(f, r);
  }
  return b;
}

Bitboard ref_bishop(Square sq, const Bitboard& occ) {
  return ref_ray(sq, 1, 1, occ) | ref_ray(sq, -1, -1, occ) | ref_ray(sq, 1, -1, occ) |
         ref_ray(sq, -1, 1, occ);
}
Bitboard ref_rook(Square sq, const Bitboard& occ) {
  return ref_ray(sq, 1, 0, occ) | ref_ray(sq, -1, 0, occ) | ref_ray(sq, 0, 1, occ) |
         ref_ray(sq, 0, -1, occ);
}
Bitboard ref_lance(Color c, Square sq, const Bitboard& occ) {
  return ref_ray(sq, 0, c == Black ? -1 : 1, occ);
}

// Each pair is a file step and a forward step. Only the forward part is mirrored by colour, which
// is enough because every list is symmetric in its file steps.
const std::vector<std::pair<int, int>> KingSteps   = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                                      {0, 1},   {1, -1}, {1, 0},  {1, 1}};
const std::vector<std::pair<int, int>> GoldSteps   = {{-1, 1}, {0, 1}, {1, 1},
                                                      {-1, 0}, {1, 0}, {0, -1}};
const std::vector<std::pair<int, int>> SilverSteps = {{-1, 1}, {0, 1}, {1, 1}, {-1, -1}, {1, -1}};
const std::vector<std::pair<int, int>> KnightSteps = {{-1, 2}, {1, 2}};
const std::vector<std::pair<int, int>> PawnSteps   = {{0, 1}};

std::vector<Square> squares_of(const Bitboard& b) {
  std::vector<Square> squares;
  for (Square sq : b) squares.push_back(sq);
  return squares;
}

// Dense, sparse and very sparse occupancies, plus the two extremes.
std::vector<Bitboard> random_occupancies(int count) {
  // The seed is fixed so that a failure can be repeated. Each extra AND halves the expected
  // density: i % 3 of 0, 1 and 2 gives about a half, a quarter and an eighth of the squares.
  XorshiftRandom rng(0x5eed);
  std::vector<Bitboard> result = {ZERO_BB, ALL_BB};
  for (int i = 0; i < count; ++i) {
    Bitboard b(rng.next(), rng.next());
    for (int k = 0; k < i % 3; ++k) b &= Bitboard(rng.next(), rng.next());
    // Random words also set bits beyond the 81 squares; these are removed, since no real occupancy
    // has them.
    result.push_back(b & ALL_BB);
  }
  return result;
}

class BitboardTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_board_once(); }
};

}  // namespace

TEST_F(BitboardTables, SlidersMatchRayWalkOnEverySquareAndManyOccupancies) {
  const std::vector<Bitboard> occupancies = random_occupancies(400);
  for (Square sq = 0; sq < 81; ++sq)
    for (const Bitboard& occ : occupancies) {
      ASSERT_EQ(bishop_effect(sq, occ), ref_bishop(sq, occ)) << "square " << sq;
      ASSERT_EQ(rook_effect(sq, occ), ref_rook(sq, occ)) << "square " << sq;
      for (Color c : {Black, White})
        ASSERT_EQ(lance_effect(c, sq, occ), ref_lance(c, sq, occ)) << "square " << sq;
    }
}

// Every subset of every bishop mask, so that each table entry is looked up once.
TEST_F(BitboardTables, BishopTableEveryMaskSubset) {
  for (int d = 0; d < 2; ++d)
    for (Square sq = 0; sq < 81; ++sq) {
      // The mask of one d holds the squares whose occupancy selects the entry. Squares outside it
      // stay empty here, so this test alone does not show that they are ignored; the random
      // occupancies above cover that.
      const Bitboard mask               = BishopSlides[sq][d].mask;
      const std::vector<Square> squares = squares_of(mask);
      // Bit k of i decides whether the k-th mask square is occupied: i = 5 fills squares[0] and
      // squares[2]. An empty mask still gets one round, with i = 0.
      for (uint32_t i = 0; i < (1u << squares.size()); ++i) {
        Bitboard occ;
        for (size_t k = 0; k < squares.size(); ++k)
          if ((i >> k) & 1) occ |= SquareBB[squares[k]];
        ASSERT_EQ(bishop_effect(sq, occ), ref_bishop(sq, occ)) << "square " << sq;
      }
    }
  EXPECT_EQ(BishopSlides[81][0].index, 1856);
  EXPECT_EQ(BishopSlides[81][1].index, 1856);
}

TEST_F(BitboardTables, StepTablesMatchReference) {
  for (Square sq = 0; sq < 81; ++sq) {
    // The king table has no colour index: its eight steps map onto themselves when mirrored, so
    // Black serves for both.
    EXPECT_EQ(KingEffectBB[sq], ref_steps(sq, Black, KingSteps));
    // For bishop and rook, the step tables hold the whole rays on an empty board, not single
    // steps.
    EXPECT_EQ(BishopStepEffectBB[sq], ref_bishop(sq, ZERO_BB));
    EXPECT_EQ(RookStepEffectBB[sq], ref_rook(sq, ZERO_BB));
    for (Color c : {Black, White}) {
      EXPECT_EQ(GoldEffectBB[sq][c], ref_steps(sq, c, GoldSteps));
      EXPECT_EQ(SilverEffectBB[sq][c], ref_steps(sq, c, SilverSteps));
      EXPECT_EQ(KnightEffectBB[sq][c], ref_steps(sq, c, KnightSteps));
      EXPECT_EQ(PawnEffectBB[sq][c], ref_steps(sq, c, PawnSteps));
      EXPECT_EQ(LanceStepEffectBB[sq][c], ref_lance(c, sq, ZERO_BB));
    }
  }
}

TEST_F(BitboardTables, EffectOfPieceForEveryCode) {
  const std::vector<Bitboard> occupancies = random_occupancies(20);
  for (Square sq = 0; sq < 81; ++sq)
    for (const Bitboard& occ : occupancies)
      for (Piece pc = 0; pc < 32; ++pc) {
        const Color c = color_of(pc);
        Bitboard expected;
        switch (type_of(pc)) {
          case PAWN:
            expected = ref_steps(sq, c, PawnSteps);
            break;
          case LANCE:
            expected = ref_lance(c, sq, occ);
            break;
          case KNIGHT:
            expected = ref_steps(sq, c, KnightSteps);
            break;
          case SILVER:
            expected = ref_steps(sq, c, SilverSteps);
            break;
          case BISHOP:
            expected = ref_bishop(sq, occ);
            break;
          case ROOK:
            expected = ref_rook(sq, occ);
            break;
          case GOLD:
          case PRO_PAWN:
          case PRO_LANCE:
          case PRO_KNIGHT:
          case PRO_SILVER:
            expected = ref_steps(sq, c, GoldSteps);
            break;
          case KING:
            expected = ref_steps(sq, c, KingSteps);
            break;
          case HORSE:
            expected = ref_bishop(sq, occ) | ref_steps(sq, c, KingSteps);
            break;
          case DRAGON:
            expected = ref_rook(sq, occ) | ref_steps(sq, c, KingSteps);
            break;
          // Type 15 has no name among these cases, yet its effect is defined: the bishop, rook and
          // king effects together.
          case 15:
            expected = ref_bishop(sq, occ) | ref_rook(sq, occ) | ref_steps(sq, c, KingSteps);
            break;
          // Any type without a case must reach nothing, so expected stays empty.
          default:
            break;
        }
        ASSERT_EQ(effect_of_piece(pc, sq, occ), expected) << "piece " << pc << " square " << sq;
      }
}

TEST_F(BitboardTables, PieceReachesAgreesWithEffectOfPiece) {
  const std::vector<Bitboard> occupancies = random_occupancies(20);
  for (Square from = 0; from < 81; ++from)
    for (const Bitboard& occ : occupancies)
      for (Color c : {Black, White})
        for (PieceType t = PAWN; t <= DRAGON; ++t) {
          const Piece pc        = make_piece(c, t);
          // Here effect_of_piece is the reference, which the test before this one checks against
          // the ray walks. If both fail, look there first.
          const Bitboard effect = effect_of_piece(pc, from, occ);
          for (Square to = 0; to < 81; ++to)
            ASSERT_EQ(piece_reaches(pc, from, to, occ), effect.test(to))
                << "piece " << pc << " from " << from << " to " << to;
        }
}

TEST_F(BitboardTables, DirectionsBetweenAndLinesMatchReference) {
  // Direction k is the step (df[k], dr[k]) and has the table value 1 << k. Opposite directions are
  // k and 7 - k, such as (-1, -1) at 0 and (1, 1) at 7.
  const int df[8] = {-1, -1, -1, 0, 0, 1, 1, 1}, dr[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  int pairs = 0;
  for (Square a = 0; a < 81; ++a)
    for (Square b = 0; b < 81; ++b) {
      int dir = 0;
      Bitboard between;
      for (int k = 0; k < 8; ++k) {
        const Bitboard ray = ref_ray(a, df[k], dr[k], ZERO_BB);
        // Rays from one square do not overlap, so at most one k gets past this line. For equal or
        // unaligned squares none does, and both dir and between stay empty.
        if (!ray.test(b)) continue;
        dir     = 1 << k;
        // With b as the only blocker the ray ends on b, which is then taken out to leave the
        // squares strictly between.
        between = ref_ray(a, df[k], dr[k], SquareBB[b]).and_not(SquareBB[b]);
      }
      ASSERT_EQ(Effect8::direc_table[a][b], dir) << a << " " << b;
      ASSERT_EQ(between_bb(a, b), between) << a << " " << b;
      ASSERT_EQ(BetweenIndex[a][b], BetweenIndex[b][a]);
      // Indices are handed out from 1 in the order of this double loop, for a < b and only where a
      // square lies between. Changing the numbering order in the table code breaks this check even
      // if the lookups still agree.
      if (a < b && !between.empty()) {
        ASSERT_EQ(BetweenIndex[a][b], ++pairs) << a << " " << b;
      }
    }
  // Each of the 18 files and ranks has 28 pairs at least two apart, which makes 504. The diagonals
  // add 140 in each of their two directions, and 504 + 280 = 784.
  EXPECT_EQ(pairs, 784);
  // Four directions suffice, because each line is walked both ways from sq: k = 3 is the file and
  // k = 1 the rank.
  const int line_df[4] = {1, 1, 1, 0}, line_dr[4] = {1, 0, -1, 1};
  for (Square sq = 0; sq < 81; ++sq)
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(LineBB[sq][k], SquareBB[sq] | ref_ray(sq, line_df[k], line_dr[k], ZERO_BB) |
                                   ref_ray(sq, -line_df[k], -line_dr[k], ZERO_BB));
}

TEST_F(BitboardTables, NamedEdgeCases) {
  EXPECT_EQ(bishop_effect(40, ZERO_BB).popcount(), 16);
  // From 40 the diagonal runs over 30 and then 20: a piece on 30 is reached itself and hides 20.
  EXPECT_TRUE(bishop_effect(40, SquareBB[30]).test(30));
  EXPECT_FALSE(bishop_effect(40, SquareBB[30]).test(20));
  EXPECT_EQ(rook_effect(0, ZERO_BB).popcount(), 16);
  EXPECT_EQ(BetweenIndex[0][80], BetweenIndex[80][0]);
  EXPECT_EQ(between_bb(0, 80), SquareBB[10] | SquareBB[20] | SquareBB[30] | SquareBB[40] |
                                   SquareBB[50] | SquareBB[60] | SquareBB[70]);
  // Squares 0 and 10 touch diagonally, so nothing lies between them and they share index 0 with
  // unaligned pairs.
  EXPECT_EQ(BetweenIndex[0][10], 0);
  EXPECT_EQ(LineBB[40][3], FILE_BB[4]);
  EXPECT_EQ(LineBB[40][1], RANK5_BB);
  EXPECT_EQ(Effect8::direc_table[40][80], 128);
  EXPECT_EQ(Effect8::direc_table[80][40], 1);
  EXPECT_EQ(Effect8::direc_table[40][43], 16);
  // From 40 to 51 is one file and two ranks, a knight's jump and no line, hence 0.
  EXPECT_EQ(Effect8::direc_table[40][51], 0);
  EXPECT_EQ(Effect8::direc_table[0][12], 0);
  EXPECT_EQ(Effect8::direc_table[40][40], 0);
  // The two halves read the index differently. For p[0], bit f removes file f, so 127 clears all
  // seven files and 5 clears files 0 and 2. For p[1], bit 0 removes file 7 and bit 1 file 8, so 1
  // leaves only file 8.
  EXPECT_EQ(PAWN_DROP_MASK_BB[127].p[0], 0u);
  EXPECT_EQ(PAWN_DROP_MASK_BB[3].p[1], 0u);
  EXPECT_EQ(PAWN_DROP_MASK_BB[0], ALL_BB);
  EXPECT_EQ(PAWN_DROP_MASK_BB[1].p[1], FILE_BB[8].p[1]);
  EXPECT_EQ(PAWN_DROP_MASK_BB[2].p[1], FILE_BB[7].p[1]);
  EXPECT_EQ(PAWN_DROP_MASK_BB[5].p[0], (ALL_BB.and_not(FILE_BB[0] | FILE_BB[2])).p[0]);
  for (Square sq = 0; sq < 81; ++sq) {
    // A Black knight on the first two ranks and a White pawn on the last have no square to go to;
    // the step must vanish rather than wrap into a neighbouring file.
    EXPECT_TRUE(rank_of[sq] > 1 || KnightEffectBB[sq][Black].empty());
    EXPECT_TRUE(rank_of[sq] < 8 || PawnEffectBB[sq][White].empty());
  }
}

// Square 81 stands for a missing king: every question about it must be empty.
TEST_F(BitboardTables, NoSquareEntriesAreEmpty) {
  // Both extremes are tried, since a slider lookup for the missing king must stay empty whatever
  // the occupancy.
  for (const Bitboard& occ : {ZERO_BB, ALL_BB}) {
    EXPECT_TRUE(bishop_effect(SQ_NONE, occ).empty());
    EXPECT_TRUE(rook_effect(SQ_NONE, occ).empty());
    for (Color c : {Black, White}) EXPECT_TRUE(lance_effect(c, SQ_NONE, occ).empty());
  }
  EXPECT_TRUE(SquareBB[SQ_NONE].empty());
  EXPECT_TRUE(KingEffectBB[SQ_NONE].empty());
  EXPECT_TRUE(BishopStepEffectBB[SQ_NONE].empty());
  EXPECT_TRUE(RookStepEffectBB[SQ_NONE].empty());
  EXPECT_TRUE(CheckCandidateKingBB[SQ_NONE].empty());
  for (Color c : {Black, White}) {
    EXPECT_TRUE(GoldEffectBB[SQ_NONE][c].empty());
    EXPECT_TRUE(SilverEffectBB[SQ_NONE][c].empty());
    EXPECT_TRUE(KnightEffectBB[SQ_NONE][c].empty());
    EXPECT_TRUE(PawnEffectBB[SQ_NONE][c].empty());
    EXPECT_TRUE(LanceStepEffectBB[SQ_NONE][c].empty());
    for (int k = 0; k < CC_KIND_NB; ++k) EXPECT_TRUE(CheckCandidateBB[SQ_NONE][k][c].empty());
  }
  for (Square sq = 0; sq <= 81; ++sq) {
    EXPECT_EQ(Effect8::direc_table[sq][SQ_NONE], 0);
    EXPECT_EQ(BetweenIndex[sq][SQ_NONE], 0);
  }
}

// The candidate tables are prefilters: they must hold every origin from which
// one move (promoting or not) of that kind really checks, on the empty board.
TEST_F(BitboardTables, CheckCandidatesCoverEveryRealCheck) {
  // The position in this array is the kind index of CheckCandidateBB, so its order has to follow
  // the table's.
  const PieceType kinds[CC_KIND_NB] = {PAWN, LANCE, KNIGHT, SILVER, BISHOP, HORSE, GOLD};
  for (Color c : {Black, White})
    for (Square ksq = 0; ksq < 81; ++ksq)
      for (int kind = 0; kind < CC_KIND_NB; ++kind) {
        const Piece pc     = make_piece(c, kinds[kind]);
        // Only the king stands on the board, so no other piece cuts a line and the set of real
        // checks is not narrowed by blockers.
        const Bitboard occ = SquareBB[ksq];
        Bitboard real;
        for (Square from = 0; from < 81; ++from) {
          if (from == ksq) continue;
          for (Square to : effect_of_piece(pc, from, occ).and_not(SquareBB[ksq])) {
            // Promotion is open to a move that starts or ends in the enemy field, so both ends are
            // tested.
            const bool zone = EnemyField[c].test(from) || EnemyField[c].test(to);
            if (effect_of_piece(pc, to, occ).test(ksq) ||
                (zone && can_promote(pc) && effect_of_piece(pc + PROMOTE, to, occ).test(ksq)))
              real |= SquareBB[from];
          }
        }
        // Only one direction is required: a real origin missing from the table fails, while
        // surplus candidates are allowed.
        ASSERT_EQ(real.and_not(CheckCandidateBB[ksq][kind][c]), ZERO_BB)
            << "kind " << kind << " colour " << c << " king " << ksq;
      }
  // Kings: every square one or two king steps away.
  for (Square ksq = 0; ksq < 81; ++ksq) {
    Bitboard expected;
    for (Square s = 0; s < 81; ++s) {
      // The larger of the file and rank distances is the number of king steps. Unlike the tables
      // above, this one must match exactly, and the king's own square, at distance 0, is left out.
      const int d = std::max(std::abs(s / 9 - ksq / 9), std::abs(s % 9 - ksq % 9));
      if (d == 1 || d == 2) expected |= SquareBB[s];
    }
    EXPECT_EQ(CheckCandidateKingBB[ksq], expected);
  }
}

TEST(BitboardOps, EnumerationIsAscendingAcrossHalves) {
  // Bits 3 and 62 of the first word are squares 3 and 62; bits 0 and 17 of the second are 63 + 0 =
  // 63 and 63 + 17 = 80.
  const Bitboard b = Bitboard(1ULL << 62 | 1ULL << 3, 1ULL << 0 | 1ULL << 17);
  EXPECT_EQ(squares_of(b), (std::vector<Square>{3, 62, 63, 80}));
  Bitboard c = b;
  EXPECT_EQ(c.pop_lsb(), 3);
  EXPECT_EQ(c.lsb(), 62);
  EXPECT_EQ(b.popcount(), 4);
  EXPECT_TRUE(b.more_than_one());
  EXPECT_TRUE(Bitboard(0, 1).exactly_one());
  // One bit in each half makes two squares, so a test that looked at the halves separately would
  // be wrong here.
  EXPECT_FALSE(Bitboard(1, 1).exactly_one());
  EXPECT_FALSE(ZERO_BB.exactly_one());
  EXPECT_EQ(RANK2_BB.shift_forward<Black>(), RANK1_BB);
  EXPECT_EQ(RANK8_BB.shift_forward<White>(), RANK9_BB);
  // File 6 holds squares 54 to 62, the end of the first word. Without its last rank, 54 to 61 move
  // to 55 to 62, so the top bit is filled and nothing spills into the second word.
  EXPECT_EQ(FILE_BB[6].and_not(RANK9_BB).shift_forward<White>(), FILE_BB[6].and_not(RANK1_BB));
}
