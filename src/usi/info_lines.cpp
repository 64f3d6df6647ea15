// The info lines gathered from the running search. Kept apart from the texts, which the
// board uses too, so that linking the texts does not pull in the search.
#include "board/position.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "usi/options.h"
#include "usi/usi_text.h"

namespace USI {

namespace {

// Consideration mode: the candidate's first move, then the table's moves as long as they are
// legal, ending at a repetition (named) or a winning declaration ("win").
std::string table_pv(Position& pos, const RootCandidate& rc) {
  PositionState states[max_ply];
  Move made[max_ply];
  int n = 0;
  std::string out;
  for (int ply = 0; ply < max_ply; ++ply) {
    if (ply > 0) {
      const RepetitionState r = pos.repetition_state(ply);
      if (r != rep_none) {
        out += " " + repetition_state_text(r);
        break;
      }
    }
    Move m = rc.pv[0];
    if (ply > 0) {
      bool found;
      const TTSlot* slot = TT.probe(pos.key(), found);
      if (!found) break;
      const Move16 m16 = slot->move();
      if (m16 == move_win)
        m = move_win;
      else {
        m = pos.move_from_move16(m16);
        if (!m16 || !pos.is_pseudo_legal_move_all(m) || !pos.is_legal_move(m)) break;
      }
    }
    if (m == move_win) {
      if (pos.declaration_move(Search::Limits.entering_king_rule)) out += " win";
      break;
    }
    out += " " + move_text(m);
    pos.make_move(m, &states[ply], pos.move_gives_check(m));
    made[n++] = m;
  }
  while (n > 0) pos.unmake_move(made[--n]);
  return out;
}

}  // namespace

std::string info_lines(Position& pos, int depth, Value alpha, Value beta) {
  WorkerThread* th = pos.thread();
  InfoContext ctx{depth,
                  alpha,
                  beta,
                  Time.elapsed(),
                  Threads.nodes_searched(),
                  Search::multi_pv_lines(),
                  th->current_pv_line,
                  [] { return TT.fill_permille(); },
                  nullptr};
  if (Search::Limits.consideration_mode)
    ctx.pv_text = [&](std::size_t i) { return table_pv(pos, th->root_moves[i]); };
  return info_text(th->root_moves, ctx);
}

}  // namespace USI
