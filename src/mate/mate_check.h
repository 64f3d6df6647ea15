// A slow, independent judge of mates in one, built only on the legal-move
// generator and make move: the tests compare the detector with it, and debug
// builds check every mate the detector reports.
#pragma once

#include <vector>

#include "board/types.h"

class Position;

namespace Mate {
// True when m16 is a legal move of the side to move, no pawn drop, after which
// the opponent is in check and has no legal move.
bool is_mating_move(const Position& pos, Move16 m16);
// True when some legal move of the side to move is such a move.
bool has_mate_in_one(const Position& pos);
// True when line, played from pos, is a mate problem's solution: every move legal, every
// move of the side to move at pos a check, and the last one (no pawn drop) leaving the
// opponent in check without a legal move.
bool is_checking_mate_line(const Position& pos, const std::vector<Move>& line);
}  // namespace Mate
