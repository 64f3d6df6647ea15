// USI texts: moves both ways, scores, and the "info" lines the search prints while it
// thinks. The move and score functions have no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/types.h"

class Position;
struct RootCandidate;

namespace USI {

// "7g7f", "8h2b+", "P*5e"; special moves "none", "null", "resign", "win".
std::string move_text(Move m);
// No check beyond the text: 0 when it is no move text, squares out of range read as 81.
Move16 parse_move16(const std::string& text);
// A special move ("win", "resign", "0000"/"null"/"pass" for null), a move of the position's
// all-rules legal move list, or 0.
Move parse_move(const Position& pos, const std::string& text);
// "cp N" (N = v x 100 / 90), "mate N" (plies, negative when mated) or "none".
std::string score_text(Value v);

// What the info lines report besides the root candidates.
struct InfoContext {
  int depth;
  Value alpha, beta;
  int64_t elapsed_ms;
  uint64_t nodes;
  uint64_t multi_pv;  // the option "MultiPV"
  std::size_t pv_index;
  std::function<int()> hashfull;                    // asked from one second on
  std::function<std::string(std::size_t)> pv_text;  // " m1 m2 ..." of candidate i; empty: its pv
};

// One line per reported candidate, joined by line breaks, without a final line end.
std::string info_text(const std::vector<RootCandidate>& root_moves, const InfoContext& ctx);

// The info lines of the thread that owns pos (its root position), read from the pool, the
// table and the clock; pos is restored before it returns. Lives in info_lines.cpp, apart
// from the stateless texts.
std::string info_lines(Position& pos, int depth, Value alpha, Value beta);

}  // namespace USI
