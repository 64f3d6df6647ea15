/*
 * Checks the material count in two ways, by a full recount of the board and hands and by the
 * running value that the position keeps as moves are played. Tables of positions and moves supply
 * the expected numbers, and TestPosition sets up and plays each case. The last tests cover the
 * relations between the piece value tables and the text of the evaluation.
 */
#include "board/evaluate.h"

#include <gtest/gtest.h>

#include "board_test_support.h"

namespace {

struct MaterialCase {
  const char* name;
  const char* sfen;
  int32_t material;  // Black's point of view
  Value for_side_to_move;
};

// With White to move the second value changes sign while the material keeps Black's view. The last
// row is a Black dragon of 1395 against a White horse of 945.
const MaterialCase MaterialCases[] = {
    {"start position", SFEN_HIRATE, 0, 0},
    {"start position, White to move",
     "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", 0, 0},
    {"extra pawn in hand, Black to move", "4k4/9/9/9/9/9/9/9/4K4 b P 1", 90, 90},
    {"extra pawn in hand, White to move", "4k4/9/9/9/9/9/9/9/4K4 w P 1", 90, -90},
    {"no White king", "9/9/9/9/9/9/9/9/4K4 b - 1", 15000, 15000},
    {"promoted pieces", "4k4/9/9/9/4+b4/9/9/4+R4/4K4 b - 1", 1395 - 945, 1395 - 945},
};

struct MoveMaterialCase {
  const char* name;
  const char* sfen;
  const char* move;
  int32_t change;  // Black's point of view
};

// A capture counts the piece lost plus its unpromoted form gained in hand: 945 + 855 = 1800 for
// the horse. In the first row, 990 for the silver and 450 for the promotion make 1440.
const MoveMaterialCase MoveMaterialCases[] = {
    {"Black pawn takes a silver and promotes", "4k4/9/4s4/4P4/9/9/9/9/4K4 b - 1", "5d5c+", 1440},
    {"White pawn takes a silver and promotes", "4k4/9/9/9/9/4p4/4S4/9/4K4 w - 1", "5f5g+", -1440},
    {"rook takes a horse", "4k4/9/9/9/4+b4/9/9/4R4/4K4 b - 1", "5h5e", 1800},
    {"rook takes a promoted pawn", "4k4/9/9/9/4+p4/9/9/4R4/4K4 b - 1", "5h5e", 630},
    {"a drop changes nothing", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5e", 0},
    {"a quiet move changes nothing", SFEN_HIRATE, "7g7f", 0},
};

}  // namespace

TEST(Evaluate, MaterialFromScratch) {
  for (const MaterialCase& c : MaterialCases) {
    TestPosition t(c.sfen);
    EXPECT_EQ(Eval::material_from_scratch(t.pos), c.material) << c.name;
    EXPECT_EQ(t.pos.material(), c.material) << c.name;
    EXPECT_EQ(Eval::evaluate(t.pos), c.for_side_to_move) << c.name;
    EXPECT_EQ(Eval::evaluate_for_display(t.pos), c.for_side_to_move) << c.name;
  }
}

TEST(Evaluate, MaterialAfterMoves) {
  for (const MoveMaterialCase& c : MoveMaterialCases) {
    TestPosition t(c.sfen);
    const int32_t before = t.pos.material();
    const Move m         = checked_usi_move(t.pos, c.move);
    ASSERT_NE(m, move_none) << c.name;
    t.play(m);
    EXPECT_EQ(t.pos.material() - before, c.change) << c.name;
    // The recount also catches a wrong starting value, which the difference alone would hide.
    EXPECT_EQ(t.pos.material(), Eval::material_from_scratch(t.pos)) << c.name;
  }
}

TEST(Evaluate, CapturedPromotedPieceGoesToHandUnpromoted) {
  TestPosition t("4k4/9/9/9/4+b4/9/9/4R4/4K4 b - 1");
  t.play(checked_usi_move(t.pos, "5h5e"));
  EXPECT_EQ(hand_count(t.pos.hand(Black), BISHOP), 1);
  // The hand receives a bishop, while the state record keeps the horse as it stood on the board.
  EXPECT_EQ(t.pos.state()->captured, W_HORSE);
}

TEST(Evaluate, Tables) {
  // Adding 16 gives White's piece: its value changes sign, but the capture and promotion amounts
  // do not.
  for (Piece pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(Eval::PieceValue[pc + 16], -Eval::PieceValue[pc]);
    EXPECT_EQ(Eval::CapturePieceValue[pc + 16], Eval::CapturePieceValue[pc]);
    EXPECT_EQ(Eval::ProDiffPieceValue[pc + 16], Eval::ProDiffPieceValue[pc]);
  }
  // The capture swing: twice an unpromoted piece, own plus base value for a promoted one.
  for (Piece pc = PAWN; pc <= GOLD; ++pc)
    EXPECT_EQ(Eval::CapturePieceValue[pc], 2 * Eval::PieceValue[pc]);
  for (Piece pc = PRO_PAWN; pc <= DRAGON; ++pc) {
    EXPECT_EQ(Eval::CapturePieceValue[pc], Eval::PieceValue[pc] + Eval::PieceValue[pc - 8]);
    EXPECT_EQ(Eval::ProDiffPieceValue[pc], Eval::PieceValue[pc] - Eval::PieceValue[pc - 8]);
    // The promotion gain can be looked up by either form of the piece.
    EXPECT_EQ(Eval::ProDiffPieceValue[pc - 8], Eval::ProDiffPieceValue[pc]);
  }
}

TEST(Evaluate, EvalCommandText) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K4 w P 1");
  // White is to move and Black holds the pawn, hence the minus. The number is in evaluation units,
  // not the centipawns of a score text.
  EXPECT_EQ(Eval::eval_text(t.pos), "eval = -90");
}
