#include "mate/mate_solver.h"

#include <algorithm>
#include <cstdint>

#include "board/movegen.h"
#include "board/position.h"
#include "mate/mate_check.h"
#include "mate/mate_solver_table.h"

namespace Mate {

namespace {

constexpr int no_anchor = max_ply + 2;

// What a search below a node found. A disproof may rest on lines cut by the depth (then a
// deeper search may still mate) or on repetitions of positions on the current path. Cutting
// a repetition of a position at or below a node loses no mate of that node: its shortest
// mate never repeats a position. A disproof that rests on a position above the node (its
// anchor) holds for this path only, and the table does not keep it.
struct Outcome {
  bool proved = false;
  int plies   = 0;  // of the proved mate
  bool cut    = false;
  int anchor  = no_anchor;  // the least ply of a repeated position the disproof rests on
};

// A mate proved at the root, played out and checked; plies is what its proof takes, at least
// the length of the shortest mate.
struct Found {
  std::vector<Move> line;
  int plies = no_proof;
};

// A move of the mate line and the plies left after it.
struct Step {
  Move move      = move_none;
  int plies_left = 0;
};

constexpr Outcome mated{true, 0, false, no_anchor};
constexpr Outcome depth_cut{false, 0, true, no_anchor};

constexpr uint64_t poll_interval = 4096;  // nodes between two questions to the control
constexpr int64_t table_log2     = 20;    // 16 MB

class Solver {
 public:
  Solver(Position& p, const std::vector<Move>& first, const SolverControl& c)
      : pos(p), first_moves(first), control(c), table(table_log2) {}

  MateAnswer run();

 private:
  Outcome attack(int depth);
  Outcome defend(int depth);
  Outcome after(Move m, int depth);
  Step mating_step(const MoveList& checks, int plies);
  Step defending_step(const MoveList& replies, int plies);
  std::vector<Move> principal_line(int plies);
  Outcome search_root(int depth, uint64_t budget, Found& best);
  Outcome child_outcome(int depth);
  void count_node();
  ScoredMove* legal_checks(ScoredMove* out) const;
  void order_by_replies(ScoredMove* begin, ScoredMove* end);

  Position& pos;
  const std::vector<Move>& first_moves;
  const SolverControl& control;
  MateTable table;
  uint64_t nodes      = 0;
  uint64_t node_limit = UINT64_MAX;  // of a search on a budget
  bool stop_requested = false;       // by the control: the solver ends
  bool aborted        = false;       // the search in progress ends
  int ply             = 0;
  int depth_now       = 0;
  HashKey path[max_ply + 2];
  PositionState states[max_ply + 2];
};

void Solver::count_node() {
  if (++nodes >= node_limit) aborted = true;
  if (nodes % poll_interval != 0) return;
  if (control.should_stop()) aborted = stop_requested = true;
  if (nodes % (poll_interval * 1024) == 0) control.report(depth_now, nodes);
}

// The position just reached, `depth` plies left. A repetition of a position on the path is
// a loss for the side that gives the checks.
Outcome Solver::child_outcome(int depth) {
  const HashKey k = pos.key();
  for (int p = ply - 2; p >= 0; p -= 2)
    if (path[p] == k) return Outcome{false, 0, false, p};
  return ply % 2 == 1 ? defend(depth) : attack(depth);
}

// The checks the attacker may play here; at the root only the allowed first moves.
ScoredMove* Solver::legal_checks(ScoredMove* out) const {
  ScoredMove* end  = MoveGen::generate_checks_all(pos, out);
  ScoredMove* kept = out;
  for (ScoredMove* sm = out; sm != end; ++sm) {
    const Move m = sm->move;
    if (!pos.is_legal_move(m)) continue;
    if (ply == 0 && std::find(first_moves.begin(), first_moves.end(), m) == first_moves.end())
      continue;
    *kept++ = *sm;
  }
  return kept;
}

// The checks that leave the defender the fewest replies first: they mate soonest.
void Solver::order_by_replies(ScoredMove* begin, ScoredMove* end) {
  for (ScoredMove* sm = begin; sm != end; ++sm) {
    pos.make_move(sm->move, &states[ply], true);
    MoveList replies;
    sm->value = int32_t(MoveGen::generate_legal_all(pos, replies.moves) - replies.moves);
    pos.unmake_move(sm->move);
  }
  std::stable_sort(begin, end,
                   [](const ScoredMove& a, const ScoredMove& b) { return a.value < b.value; });
}

// The table's move is tried first.
void move_first(ScoredMove* begin, ScoredMove* end, Move16 m16) {
  if (!m16) return;
  for (ScoredMove* sm = begin; sm != end; ++sm)
    if (Move16(sm->move) == m16) {
      std::swap(*sm, *begin);
      return;
    }
}

// The attacker to move with `depth` plies left (odd): is there a mate within them?
Outcome Solver::attack(int depth) {
  count_node();
  const HashKey key = pos.key();
  path[ply]         = key;
  Move16 hint       = 0;
  if (const MateEntry* e = table.find(key)) {
    if (e->proof_plies <= depth) return Outcome{true, e->proof_plies, false, no_anchor};
    if (e->no_mate_upto >= depth)
      return Outcome{false, 0, e->no_mate_upto != no_mate_ever, no_anchor};
    hint = e->move;
  }
  // After a stop only what the table knows is answered.
  if (aborted) return depth_cut;

  if (depth == 1 && !pos.in_check() && ply > 0) {
    const Move16 m = pos.mate_in_one();
    if (m) {
      MateEntry& e  = table.slot(key);
      e.proof_plies = 1;
      e.move        = m;
      return Outcome{true, 1, false, no_anchor};
    }
  }

  MoveList checks;
  checks.last = legal_checks(checks.moves);
  if (depth >= 3) order_by_replies(checks.moves, checks.last);
  move_first(checks.moves, checks.last, hint);
  Outcome result;  // no check at all: every line ends here
  for (const ScoredMove& sm : checks) {
    const Move m = sm.move;
    pos.make_move(m, &states[ply], true);
    ++ply;
    const Outcome child = child_outcome(depth - 1);
    --ply;
    pos.unmake_move(m);
    if (aborted) return depth_cut;
    if (child.proved) {
      MateEntry& e = table.slot(key);
      if (child.plies + 1 < e.proof_plies) {
        e.proof_plies = int16_t(child.plies + 1);
        e.move        = Move16(m);
      }
      return Outcome{true, child.plies + 1, false, no_anchor};
    }
    result.cut |= child.cut;
    result.anchor = std::min(result.anchor, child.anchor);
  }
  if (result.anchor >= ply) {
    result.anchor  = no_anchor;
    MateEntry& e   = table.slot(key);
    e.no_mate_upto = std::max<int16_t>(e.no_mate_upto, result.cut ? int16_t(depth) : no_mate_ever);
  }
  return result;
}

// The defender in check with `depth` plies left (even): does every reply lose within them?
Outcome Solver::defend(int depth) {
  count_node();
  MoveList replies;
  replies.last = MoveGen::generate_legal_all(pos, replies.moves);
  if (replies.size() == 0) return mated;
  if (depth == 0) return depth_cut;

  const HashKey key = pos.key();
  path[ply]         = key;
  if (const MateEntry* e = table.find(key)) {
    if (e->proof_plies <= depth) return Outcome{true, e->proof_plies, false, no_anchor};
    if (e->no_mate_upto >= depth)
      return Outcome{false, 0, e->no_mate_upto != no_mate_ever, no_anchor};
    move_first(replies.moves, replies.last, e->move);
  }
  if (aborted) return depth_cut;

  int longest = 0;
  for (const ScoredMove& sm : replies) {
    const Move m = sm.move;
    pos.make_move(m, &states[ply], pos.move_gives_check(m));
    ++ply;
    const Outcome child = child_outcome(depth - 1);
    --ply;
    pos.unmake_move(m);
    if (aborted) return depth_cut;
    if (!child.proved) {
      Outcome result = child;
      if (result.anchor >= ply) {
        result.anchor      = no_anchor;
        MateEntry& e       = table.slot(key);
        const int16_t upto = child.cut ? int16_t(depth) : no_mate_ever;
        if (upto > e.no_mate_upto) {
          e.no_mate_upto = upto;
          e.move         = Move16(m);
        }
      }
      return result;
    }
    longest = std::max(longest, child.plies);
  }
  MateEntry& e  = table.slot(key);
  e.proof_plies = int16_t(std::min<int>(e.proof_plies, longest + 1));
  return Outcome{true, longest + 1, false, no_anchor};
}

Outcome Solver::after(Move m, int depth) {
  const bool attacker = ply % 2 == 0;
  pos.make_move(m, &states[ply], pos.move_gives_check(m));
  ++ply;
  const Outcome c = attacker ? defend(depth) : attack(depth);
  --ply;
  pos.unmake_move(m);
  return c;
}

Step Solver::mating_step(const MoveList& checks, int plies) {
  for (const ScoredMove& sm : checks) {
    const Outcome c = after(sm.move, plies - 1);
    if (c.proved) return Step{sm.move, c.plies};
  }
  return Step{};
}

Step Solver::defending_step(const MoveList& replies, int plies) {
  // The longest defence: a reply after which no mate two plies shorter exists.
  if (plies >= 4)
    for (const ScoredMove& sm : replies) {
      const Outcome c = after(sm.move, plies - 3);
      if (aborted) break;
      if (!c.proved) return Step{sm.move, plies - 1};
    }
  // After a stop, or where the plies are more than the shortest: the longest mate known.
  Step best;
  for (const ScoredMove& sm : replies) {
    const Outcome c = after(sm.move, plies - 1);
    if (c.proved && (!best.move || c.plies > best.plies_left)) best = Step{sm.move, c.plies};
  }
  return best;
}

// The mate proved at the root in `plies`, played out: the attacker takes a check that mates
// soonest, the defender a reply that holds out longest.
std::vector<Move> Solver::principal_line(int plies) {
  std::vector<Move> line;
  for (Step step{move_none, plies}; step.plies_left > 0;) {
    path[ply] = pos.key();
    MoveList moves;
    const bool attacker = ply % 2 == 0;
    moves.last =
        attacker ? legal_checks(moves.moves) : MoveGen::generate_legal_all(pos, moves.moves);
    step = attacker ? mating_step(moves, step.plies_left) : defending_step(moves, step.plies_left);
    if (!step.move) break;
    pos.make_move(step.move, &states[ply], pos.move_gives_check(step.move));
    line.push_back(step.move);
    ++ply;
  }
  for (auto it = line.rbegin(); it != line.rend(); ++it) pos.unmake_move(*it);
  ply = 0;
  return line;
}

Outcome Solver::search_root(int depth, uint64_t budget, Found& best) {
  depth_now          = depth;
  ply                = 0;
  node_limit         = budget ? nodes + budget : UINT64_MAX;
  const Outcome root = attack(depth);
  if (root.proved && root.plies < best.plies) {
    std::vector<Move> line = principal_line(root.plies);
    if (is_checking_mate_line(pos, line)) best = Found{std::move(line), root.plies};
  }
  node_limit = UINT64_MAX;
  aborted    = stop_requested;
  return root;
}

MateAnswer Solver::run() {
  Found best;
  MateAnswer answer;
  for (int depth = 1; depth <= max_ply; depth += 2) {
    const uint64_t start = nodes;
    const Outcome root   = search_root(depth, 0, best);
    if (stop_requested) break;
    control.report(depth, nodes);
    if (best.plies <= depth) break;
    if (!root.proved && !root.cut) {
      answer.outcome = MateOutcome::nomate;
      break;
    }
    // No mate within depth: the shortest takes depth + 2 plies or more. A deeper search on
    // a budget as large as this depth's may find one that long or a move pair longer.
    if (best.plies > depth + 4)
      search_root(std::min(depth + 6, int(max_ply)), std::max<uint64_t>(nodes - start, 20000),
                  best);
    if (stop_requested) break;
    if (best.plies <= depth + 4) {
      // The next depth on a budget may still find a mate a move pair shorter.
      if (best.plies > depth + 2) search_root(depth + 2, 4 * (nodes - start), best);
      break;
    }
  }
  if (!best.line.empty()) {
    answer.outcome = MateOutcome::mate;
    answer.line    = std::move(best.line);
  }
  answer.nodes = nodes;
  return answer;
}

}  // namespace

MateAnswer solve_mate(Position& pos, const std::vector<Move>& first_moves,
                      const SolverControl& control) {
  return Solver(pos, first_moves, control).run();
}

}  // namespace Mate
