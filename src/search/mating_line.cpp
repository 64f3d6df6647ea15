#include "search/mating_line.h"

#include "board/movegen.h"
#include "board/position.h"
#include "search/thread.h"
#include "search/tt.h"

namespace {

// The move that goes on where the principal variation ends: the table's move, else, on the
// attacker's turn, the detector's mate in one.
Move continuation(const Position& pos, bool attacker) {
  bool found;
  const TTSlot* slot = TT.probe(pos.key(), found);
  if (found && slot->move()) return pos.move_from_move16(slot->move());
  const Move16 mate = attacker && !pos.in_check() ? pos.mate_in_one() : Move16(0);
  return mate ? pos.move_from_move16(mate) : move_none;
}

}  // namespace

namespace Search {

std::vector<Move> mating_line(Position& root, const RootCandidate& rc) {
  if (rc.score < value_mate_bound) return {};
  const size_t plies = size_t(value_mate - rc.score);

  PositionState states[max_ply];
  std::vector<Move> line;
  bool mated = false;
  while (line.size() <= plies) {
    MoveList legal;
    legal.last = MoveGen::generate_legal_all(root, legal.moves);
    if (legal.size() == 0) {
      // The attacker made the last move: the defender is to move, in check, without a move.
      mated = line.size() % 2 == 1 && root.in_check();
      break;
    }
    const bool attacker = line.size() % 2 == 0;
    const Move m = line.size() < rc.pv.size() ? rc.pv[line.size()] : continuation(root, attacker);
    if (line.size() == plies || !legal.contains(m)) break;
    root.make_move(m, &states[line.size()], root.move_gives_check(m));
    line.push_back(m);
  }
  for (auto it = line.rbegin(); it != line.rend(); ++it) root.unmake_move(*it);
  if (!mated) line.clear();
  return line;
}

}  // namespace Search
