// Material evaluation: the balance lives in every state record (Black's point
// of view) and make_move keeps it up to date with two difference tables. The
// value tables also serve the move orderer, the exchange test and quiescence.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "board/types.h"

namespace Eval {

// Indexed by piece code; White entries are negative so board sums come out for Black.
extern const int32_t PieceValue[32];
// The swing of capturing the piece (a magnitude, the same for both colours).
extern const int32_t CapturePieceValue[32];
// Promoted value minus unpromoted value, at both codes (a magnitude).
extern const int32_t ProDiffPieceValue[32];

int32_t material_from_scratch(const Position& pos);

// The score of the side to move.
inline Value evaluate(const Position& pos) {
  return pos.side_to_move() == Black ? pos.material() : -pos.material();
}

Value evaluate_for_display(const Position& pos);

// "eval = " and the value, as the "eval" command writes it (no line end).
std::string eval_text(const Position& pos);

}  // namespace Eval
