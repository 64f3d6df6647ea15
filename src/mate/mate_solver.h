// The mate solver behind "go mate": the side to move (the attacker) plays only checks, the
// defender every legal reply. It searches one move pair deeper at a time and answers a mate
// once no mate shorter by more than a move pair can exist; it proves that no mate exists
// when every line of checks ends. The root driver runs it on the main search thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "board/types.h"

class Position;

namespace Mate {

enum class MateOutcome { mate, nomate, timeout };

struct MateAnswer {
  MateOutcome outcome = MateOutcome::timeout;
  std::vector<Move> line;  // the mate, played out and checked (outcome mate only)
  uint64_t nodes = 0;
};

struct SolverControl {
  std::function<bool()> should_stop;                      // asked every few thousand nodes
  std::function<void(int depth, uint64_t nodes)> report;  // after each depth, and now and then
};

// first_moves: the attacker's moves allowed at the root (the root candidates). After a stop
// the answer is the best mate found so far, else timeout. pos is left as it was.
MateAnswer solve_mate(Position& pos, const std::vector<Move>& first_moves,
                      const SolverControl& control);

}  // namespace Mate
