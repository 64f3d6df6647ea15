// Perft: the number of move paths of a given length from a position, all rules, with the
// last ply counted from the legal move list without making its moves. The judge of the
// move generators and the "go perft" command.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

class Position;

namespace Search {

// depth >= 2.
uint64_t perft(Position& pos, int depth);

// The "go perft" listing: one text per legal root move ("7g7f: 1234\n"), each handed to
// write_reply as soon as it is counted, then the total block ("\nNodes searched: N\n\n").
// Depth 1 or less counts every root move once. Returns the total. Each reply is one piece,
// so the caller can take the output lock around each. A raised `stop` ends the listing
// early: the move being counted is left out and the total block gives way to
// "info string perft stopped\n".
uint64_t perft_divide(Position& pos, int depth,
                      const std::function<void(const std::string&)>& write_reply,
                      const std::atomic<bool>* stop = nullptr);
// The same, written straight to a stream (the caller holds any lock it needs).
uint64_t perft_divide(Position& pos, int depth, std::ostream& os);

}  // namespace Search
