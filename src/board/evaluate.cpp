/*
 * Holds the piece value tables and recounts the material balance for Black from the board and both
 * hands. The text output does not recount: it reads the balance stored in the position, signed for
 * the side to move.
 */
#include "board/evaluate.h"

namespace Eval {

// clang-format off
const int32_t PieceValue[32] = {
    0,  90,  315,  405,  495,  855,  990,  540, 15000,  540,  540,  540,  540,  945,  1395, 0,
    0, -90, -315, -405, -495, -855, -990, -540, -15000, -540, -540, -540, -540, -945, -1395, 0};
// Taking a promoted pawn (code 9) swings 630: its 540 leave the board and a plain pawn worth 90
// enters the hand.
const int32_t CapturePieceValue[32] = {
    0, 180, 630, 810, 990, 1710, 1980, 1080, 0, 630, 855, 945, 1035, 1800, 2385, 0,
    0, 180, 630, 810, 990, 1710, 1980, 1080, 0, 630, 855, 945, 1035, 1800, 2385, 0};
const int32_t ProDiffPieceValue[32] = {
    0, 450, 225, 135, 45, 90, 405, 0, 0, 450, 225, 135, 45, 90, 405, 0,
    0, 450, 225, 135, 45, 90, 405, 0, 0, 450, 225, 135, 45, 90, 405, 0};
// clang-format on

int32_t material_from_scratch(const Position& pos) {
  int32_t material = 0;
  for (Square sq = 0; sq < SQUARE_NB; ++sq) material += PieceValue[pos.piece_on(sq)];
  for (PieceType t = PAWN; t <= GOLD; ++t)
    material += PieceValue[t] * (hand_count(pos.hand(Black), t) - hand_count(pos.hand(White), t));
  return material;
}

Value evaluate_for_display(const Position& pos) { return evaluate(pos); }

std::string eval_text(const Position& pos) {
  return "eval = " + std::to_string(evaluate_for_display(pos));
}

}  // namespace Eval
