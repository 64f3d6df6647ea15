// The answer of a mate search ("go mate"): a root candidate's principal variation made into
// a whole mating line and played out move by move, so that only a line that is legal and
// ends in checkmate is ever reported.
#pragma once
#include <vector>

#include "board/types.h"

class Position;
struct RootCandidate;

namespace Search {

// The line from root through rc's principal variation, completed from the transposition
// table and the mate-in-one detector, that ends with the opponent checkmated within the
// distance rc's score gives; empty when rc's score is no mate or no such line is found.
// root is left as it was.
std::vector<Move> mating_line(Position& root, const RootCandidate& rc);

}  // namespace Search
