// Perft: the number of move paths of a given length from a position, all rules, with the
// last ply counted from the legal move list without making its moves. The judge of the
// move generators and the "go perft" command.
#pragma once

#include <cstdint>
#include <iosfwd>

class Position;

namespace Search {

// depth >= 2.
uint64_t perft(Position& pos, int depth);

// The "go perft" listing: each legal root move with its count, then the total; returns the
// total. Depth 1 or less counts every root move once. The caller holds the output lock.
uint64_t perft_divide(Position& pos, int depth, std::ostream& os);

}  // namespace Search
