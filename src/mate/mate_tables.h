// Tables of the mate-in-one detector: cheap filters that tell which pieces can
// check the king or cover its neighbours, and a one-step-further lookup.
// Built once at start-up at the end of the effect-table build, read-only after.
#pragma once

#include <cstdint>

#include "board/bitboard.h"

// Slots of MateCheckSourceBB.
enum MateCheckSlot : int {
  MC_PAWN,
  MC_PAWN_PROMOTE,
  MC_LANCE,
  MC_KNIGHT,
  MC_SILVER,
  MC_GOLD,
  MC_UNION = 10,
  MC_SLOT_NB
};

// [attacker]: the ranks from which a knight lands in the attacker's zone.
constexpr Bitboard KnightPromotionRanksBB[2] = {RANK3_BB | RANK4_BB | RANK5_BB,
                                                RANK5_BB | RANK6_BB | RANK7_BB};
// [king square][slot][attacker]: origins from which one board move can check.
extern Bitboard MateCheckSourceBB[81][MC_SLOT_NB][2];
// [king square][piece type - 1][attacker]: origins from which a piece of that
// kind attacks a neighbour of the king on the empty board.
extern Bitboard NearKingAttackerBB[81][8][2];
// [king square]: the squares two steps from it along the eight lines, from
// which a slider checks through the neighbour in between.
extern Bitboard TwoStepsBB[81];
// [from][to]: the square one step beyond `to` going from `from`, 81 off the
// board or when the two share no line.
extern int8_t StepBeyond[81][82];

namespace Mate {
// Builds MateCheckSourceBB, NearKingAttackerBB, StepBeyond and TwoStepsBB from the effect tables.
void init_tables();
}  // namespace Mate
