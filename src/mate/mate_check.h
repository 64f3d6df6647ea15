// A slow, independent judge of mates in one, built only on the legal-move
// generator and make move: the tests compare the detector with it, and debug
// builds check every mate the detector reports.
#pragma once

#include "board/types.h"

class Position;

namespace Mate {
// True when m16 is a legal move of the side to move, no pawn drop, after which
// the opponent is in check and has no legal move.
bool is_mating_move(const Position& pos, Move16 m16);
// True when some legal move of the side to move is such a move.
bool has_mate_in_one(const Position& pos);
}  // namespace Mate
