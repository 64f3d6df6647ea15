// The quiescence searches: captures and pawn promotions (recaptures only, deep down), quiet
// checks at the first level, every evasion in check; otherwise the side to move may stand
// on its static evaluation.
#include <algorithm>

#include "board/evaluate.h"
#include "search/movepick.h"
#include "search/search.h"
#include "search/see.h"
#include "search/thread.h"

namespace Search {

namespace {

template <bool PV>
Value quiescence(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth) {
  Move child_pv[PV ? max_ply + 1 : 1];
  if (PV) {
    (ss + 1)->pv = child_pv;
    ss->pv[0]    = move_none;
  }
  ss->current_move = move_none;
  const int ply    = ss->ply;
  (ss + 1)->ply    = ply + 1;
  const Color us   = pos.side_to_move();

  if (ply >= max_ply || pos.game_ply() > Limits.max_game_ply) return drawValueTable[rep_draw][us];

  const HashKey key = pos.key();
  bool found;
  TTSlot* const tte    = TT.probe(key, found);
  const Value tt_value = found ? value_from_tt(tte->value(), ply) : value_none;
  const bool in_check  = pos.in_check();
  // Only two table depths: with quiet checks (or in check) and without.
  const Depth tt_depth = in_check || depth >= 0 ? 0 : -1;

  if (!PV && found && tt_value != value_none && tte->depth() >= tt_depth &&
      bound_fits(tte->bound(), tt_value >= beta))
    return tt_value;

  const Value old_alpha = alpha;
  Value best_value, futility_base;
  if (!in_check) {
    if (!found && pos.mate_in_one()) return value_mate - 1 - ply;
    ss->static_eval = found && tte->eval() != value_none ? tte->eval() : Eval::evaluate(pos);
    best_value      = ss->static_eval;
    if (tt_value != value_none && bound_fits(tte->bound(), tt_value > best_value))
      best_value = tt_value;
    if (best_value >= beta) {
      if (!found)
        tte->store(key, value_to_tt(best_value, ply), bound_lower, depth_none, move_none,
                   ss->static_eval);
      return best_value;
    }
    if (PV) alpha = std::max(alpha, best_value);
    futility_base = best_value + 145;
  } else {
    ss->static_eval = value_none;
    best_value = futility_base = -value_infinite;
  }

  // Only the move orderer needs the table move: nodes that return before are spared its check.
  const Move tt_move     = found ? table_move(pos, tte->move()) : move_none;
  WorkerThread* const th = pos.thread();
  MoveOrderer mp(pos, tt_move, depth, &th->quiet_history, &th->capture_history,
                 move_to((ss - 1)->current_move));
  Move best_move = move_none;
  int move_count = 0;

  for (Move m; (m = mp.next(false)) != move_none;) {
    const bool gives            = pos.move_gives_check(m);
    const bool evasion_prunable = in_check && (depth != 0 || move_count >= 2) &&
                                  best_value > -value_mate_bound && !is_capture(pos, m);

    // An exchange known to gain does not lose either: its second test is spared.
    bool gains = false;
    // Futility: even winning the victim cannot reach alpha
    if (!in_check && !gives && futility_base > -value_sure_win) {
      const Value fv = futility_base + Eval::CapturePieceValue[pos.piece_on(move_to(m))] +
                       (is_promotion(m) ? Eval::ProDiffPieceValue[pos.piece_on(move_from(m))] : 0);
      if (fv <= alpha) {
        best_value = std::max(best_value, fv);
        ++move_count;
        continue;
      }
      if (futility_base <= alpha) {
        if (!see_at_least(pos, m, 1)) {
          best_value = std::max(best_value, futility_base);
          ++move_count;
          continue;
        }
        gains = true;
      }
    }
    // Losing exchanges are not worth a look
    if ((!in_check || evasion_prunable) && !is_pawn_promotion(m) && !gains &&
        !see_at_least(pos, m, 0)) {
      ++move_count;
      continue;
    }
    TT.prefetch(key_after(pos, m));
    if (!pos.is_legal_move(m)) continue;

    ss->current_move = m;
    pos.make_move(m, &ss->child_state, gives);
    const Value v = -quiescence<PV>(pos, ss + 1, -beta, -alpha, depth - 1);
    pos.unmake_move(m);
    ++move_count;

    if (v > best_value) {
      best_value = v;
      if (v > alpha) {
        if (PV) update_pv(ss->pv, m, (ss + 1)->pv);
        if (v >= beta) {
          tte->store(key, value_to_tt(v, ply), bound_lower, tt_depth, m, ss->static_eval);
          return v;
        }
        alpha     = v;
        best_move = m;
      }
    }
  }

  if (in_check && best_value == -value_infinite) return ply - value_mate;

  tte->store(key, value_to_tt(best_value, ply),
             PV && best_value > old_alpha ? bound_exact : bound_upper, tt_depth,
             PV ? best_move : move_none, ss->static_eval);
  return best_value;
}

}  // namespace

Value quiescence_pv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth) {
  return quiescence<true>(pos, ss, alpha, beta, depth);
}

Value quiescence_nonpv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth) {
  return quiescence<false>(pos, ss, alpha, beta, depth);
}

}  // namespace Search
