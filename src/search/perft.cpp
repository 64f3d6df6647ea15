/*
 * Counts the leaves of the legal move tree, as one total or split by root move. count_paths walks
 * the moves of a node and count_after makes one, counts below it and takes it back, so the two
 * call each other until two plies are left. The position is shared and stands as before after each
 * move.
 */
#include "search/perft.h"

#include <ostream>

#include "board/movegen.h"
#include "board/position.h"

namespace Search {
namespace {

bool stopped(const std::atomic<bool>* stop) {
  // A null flag means the count cannot be stopped, as in perft.
  return stop && stop->load(std::memory_order_relaxed);
}

uint64_t count_paths(Position& pos, int depth, const std::atomic<bool>* stop);

uint64_t count_after(Position& pos, Move m, int depth, const std::atomic<bool>* stop) {
  PositionState st;
  pos.make_move(m, &st, pos.move_gives_check(m));
  uint64_t count;
  if (depth <= 1) {
    count = 1;
  } else if (depth == 2) {
    // At depth 2 the legal replies are the leaves: 30 replies count 30 without being made.
    MoveList list;
    count = uint64_t(MoveGen::generate_legal_all(pos, list.begin()) - list.begin());
  } else {
    count = count_paths(pos, depth - 1, stop);
  }
  pos.unmake_move(m);
  return count;
}

// A stop cuts the count short; the caller throws the partial count away.
uint64_t count_paths(Position& pos, int depth, const std::atomic<bool>* stop) {
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(pos, list.begin());
  uint64_t nodes  = 0;
  for (ScoredMove* it = list.begin(); it != end && !stopped(stop); ++it)
    nodes += count_after(pos, it->move, depth, stop);
  return nodes;
}

}  // namespace

uint64_t perft(Position& pos, int depth) { return count_paths(pos, depth, nullptr); }

uint64_t perft_divide(Position& pos, int depth,
                      const std::function<void(const std::string&)>& write_reply,
                      const std::atomic<bool>* stop) {
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(pos, list.begin());
  uint64_t total  = 0;
  for (ScoredMove* it = list.begin(); it != end; ++it) {
    const uint64_t count = depth <= 1 ? 1 : count_after(pos, it->move, depth, stop);
    // Tested before the count is used, since a stop may have cut it short; the total holds
    // finished moves only.
    if (stopped(stop)) {
      write_reply("info string perft stopped\n");
      return total;
    }
    write_reply(move_to_usi(it->move) + ": " + std::to_string(count) + "\n");
    total += count;
  }
  write_reply("\nNodes searched: " + std::to_string(total) + "\n\n");
  return total;
}

uint64_t perft_divide(Position& pos, int depth, std::ostream& os) {
  return perft_divide(pos, depth, [&](const std::string& reply) { os << reply << std::flush; });
}

}  // namespace Search
