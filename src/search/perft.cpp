#include "search/perft.h"

#include <ostream>

#include "board/movegen.h"
#include "board/position.h"

namespace Search {
namespace {

uint64_t count_after(Position& pos, Move m, int depth) {
  PositionState st;
  pos.make_move(m, &st, pos.move_gives_check(m));
  uint64_t count;
  if (depth <= 1) {
    count = 1;
  } else if (depth == 2) {
    MoveList list;
    count = uint64_t(MoveGen::generate_legal_all(pos, list.begin()) - list.begin());
  } else {
    count = perft(pos, depth - 1);
  }
  pos.unmake_move(m);
  return count;
}

}  // namespace

uint64_t perft(Position& pos, int depth) {
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(pos, list.begin());
  uint64_t nodes  = 0;
  for (ScoredMove* it = list.begin(); it != end; ++it) nodes += count_after(pos, it->move, depth);
  return nodes;
}

uint64_t perft_divide(Position& pos, int depth,
                      const std::function<void(const std::string&)>& write_reply) {
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(pos, list.begin());
  uint64_t total  = 0;
  for (ScoredMove* it = list.begin(); it != end; ++it) {
    const uint64_t count = depth <= 1 ? 1 : count_after(pos, it->move, depth);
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
