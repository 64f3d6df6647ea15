// Static exchange test: does a move, followed by the best sequence of captures and
// recaptures on its destination, gain at least a threshold for its mover? Used by the
// move orderer and the searches to split and prune captures; it plays nothing on the board.
#pragma once

#include "board/position.h"
#include "board/types.h"

// m: a pseudo-legal move of the side to move (capture, quiet move, promotion or drop).
bool see_at_least(const Position& pos, Move m, Value threshold);
