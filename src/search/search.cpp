/*
 * Searches a position by recursive alpha-beta and returns its score from the side to move's point
 * of view. A node tries its shortcuts first, then takes moves from a MoveOrderer, searches each
 * child one ply down with negated and swapped bounds, and stores the outcome in the transposition
 * table. Nodes talk to each other through the SearchStackEntry array, which they read up to five
 * entries back and write up to two ahead, and through the history tables of their thread. Some
 * steps search the same node again on the same stack entry, at a lower depth. init_reductions has
 * to run before a search, since pruning and reductions read its tables.
 */
#include "search/search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "board/evaluate.h"
#include "search/movepick.h"
#include "search/see.h"
#include "search/thread.h"

namespace Search {

// Indexed by PV node, improving, depth and move count; row and column 0 stay 0, which means no
// reduction.
int reductions[2][2][64][64];
// Indexed by depth. A full node has depth 1 or more and razoring stops at 2, so entry 0 is only
// filler.
int razor_margins[3];

void init_reductions() {
  std::fill(&reductions[0][0][0][0], &reductions[0][0][0][0] + 2 * 2 * 64 * 64, 0);
  for (int d = 1; d < 64; ++d)
    for (int mc = 1; mc < 64; ++mc) {
      // Grows with the logarithms of both depth and move count. For d = 8 and mc = 8 the product
      // is 4.32 * 135 / 256 = 2.28, so r = 2: a zero-window node reduces by 3, or by 2 when
      // improving, and a PV node by 1.
      const int r             = int(std::lround(std::log(d) * std::log(mc) * 135 / 256));
      reductions[0][0][d][mc] = r >= 2 ? r + 1 : r;
      reductions[0][1][d][mc] = r;
      reductions[1][0][d][mc] = std::max(r - 1, 0);
      reductions[1][1][d][mc] = std::max(r - 1, 0);
    }
  razor_margins[0] = 0;
  razor_margins[1] = 590;
  razor_margins[2] = 604;
}

// The table keeps only 16 bits of a move, and its entry may stem from another position with a
// colliding key. The rebuilt move therefore has to fit this position, else move_none comes back.
// Full legality stays open until the caller tests it.
Move table_move(const Position& pos, Move16 m16) {
  const Move m = pos.move_from_move16(m16);
  return m != move_none && is_pseudo_legal(pos, m) ? m : move_none;
}

namespace {

// The follow-up tables of the moves 1, 2 and 4 plies before the node at ss learn m.
void update_follow_ups(SearchStackEntry* ss, Move m, int bonus) {
  // Entries without a real move, such as a null move, are skipped, so the sentinel table they
  // point to learns nothing through them.
  for (int k : {1, 2, 4})
    if (is_real_move((ss - k)->current_move))
      update_follow_up(follow_up_entry(*(ss - k)->follow_up, m), bonus);
}

// The node's row of the reduction table, by move count.
const int* reduction_row(bool pv, bool improving, Depth depth) {
  // Depths above 63 share the last row; callers cap the move count the same way before indexing.
  return reductions[pv][improving][std::min(depth, 63)];
}

// The previous move, tried first at its node, was refuted at once: its follow-ups learn so.
void penalize_refuted_move(SearchStackEntry* ss, Depth depth) {
  // Passing ss - 1 shifts the frame to the parent, so the tables of the entries at ss - 2, ss - 3
  // and ss - 5 learn. The depth is one higher because the parent chose the move.
  update_follow_ups(ss - 1, (ss - 1)->current_move, -history_bonus(depth + 1));
}

// MainThread::search fills this row from the contempt options with opposite signs for the two
// colours, so a draw is not simply 0.
Value draw_value(Color us) { return drawValueTable[rep_draw][us]; }

// Picks the table by the destination and the moved piece. ss->follow_up keeps the pointer, and the
// plies below index that table with their own moves.
FollowUpHistory& follow_up_table(WorkerThread* th, Move m) {
  return th->follow_up[move_to(m)][moved_piece_after(m)];
}

// Declared ahead because search and search_node call each other.
template <bool PV>
Value search_node(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth,
                  bool cut_node, bool no_early_pruning);

// Step 1. Below depth 1 the quiescence search takes over. Decided before the full search's
// large frame is set up, which a leaf never needs.
template <bool PV>
ENGINE_FORCE_INLINE Value search(Position& pos, SearchStackEntry* ss, Value alpha, Value beta,
                                 Depth depth, bool cut_node, bool no_early_pruning) {
  if (depth < 1)
    return PV ? quiescence_pv(pos, ss, alpha, beta, 0) : quiescence_nonpv(pos, ss, alpha, beta, 0);
  return search_node<PV>(pos, ss, alpha, beta, depth, cut_node, no_early_pruning);
}

// The result may lie outside the window. With PV false the calls here pass beta == alpha + 1, so a
// value above alpha is also a cutoff. cut_node marks a node expected to fail high, and its late
// quiet moves are reduced more. Once Threads.stop is set the returned value means nothing and must
// not be used.
template <bool PV>
Value search_node(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth,
                  bool cut_node, bool no_early_pruning) {
  // Only search() calls this: the compiler may rely on the depth it checked.
  if (depth < 1) __builtin_unreachable();
  WorkerThread* const th = pos.thread();
  const int ply          = ss->ply;
  const bool root        = PV && ply == 0;
  const Color us         = pos.side_to_move();

  // Step 2. Limits and selective depth
  ss->move_count = 0;
  // The cast holds because only thread 0 is a MainThread.
  if (th->index == 0) static_cast<MainThread*>(th)->check_limits();
  if (PV) th->max_ply_reached = std::max(th->max_ply_reached, ply + 1);

  // Step 3. Repetition, stop, ply limit and mate distance
  if (!root) {
    const RepetitionState r = pos.repetition_state(16);
    if (r != rep_none) {
      // Repetition kinds other than a plain draw can carry mate-sized values. The ply is taken off
      // a win and added to a loss, so nearer wins and later losses score better.
      const Value v = drawValueTable[r][us];
      return v >= value_mate_bound ? v - ply : v <= -value_mate_bound ? v + ply : v;
    }
    // The ply limit also protects the fixed-size stack and line arrays from deeper recursion.
    if (Threads.stop.load(std::memory_order_relaxed) || ply >= max_ply ||
        pos.game_ply() > Limits.max_game_ply)
      return draw_value(us);
    // No score here can be worse than being mated now or better than mating with the next move. If
    // alpha is already value_mate - 3, then at ply 5 beta becomes value_mate - 6, the window
    // closes and the node ends.
    alpha = std::max(ply - value_mate, alpha);
    beta  = std::min(value_mate - 1 - ply, beta);
    if (alpha >= beta) return alpha;
  }

  // The child starts without an excluded move. Killers and history score are cleared two plies
  // down, so this node's grandchildren share them without inheriting those of another subtree.
  FollowUpHistory* const sentinel = &th->follow_up[0][0];
  (ss + 1)->ply                   = ply + 1;
  (ss + 1)->excluded_move         = move_none;
  ss->current_move                = move_none;
  (ss + 2)->killers[0] = (ss + 2)->killers[1] = move_none;
  (ss + 2)->history_score                     = 0;
  ss->follow_up                               = sentinel;

  // Step 4. Transposition table
  const Move excluded = ss->excluded_move;
  // A search without the excluded move gets its own key, so it neither reads nor overwrites the
  // normal result of this position. move_none is zero and leaves the key as it is.
  const HashKey key   = pos.key() ^ (HashKey(excluded) << 16);
  bool found;
  TTSlot* tte          = TT.probe(key, found);
  Value tt_value       = found ? value_from_tt(tte->value(), ply) : value_none;
  Move tt_move         = root    ? th->root_moves[th->current_pv_line].pv[0]
                         : found ? table_move(pos, tte->move())
                                 : move_none;
  const Square prev_sq = move_to((ss - 1)->current_move);
  const bool in_check  = pos.in_check();

  // Step 5. Table cutoff at zero-window nodes, after the learning it allows
  if (!PV && found && tt_value != value_none && tte->depth() >= depth &&
      bound_fits(tte->bound(), tt_value >= beta)) {
    // The cutoff skips the move loop, so the table move learns here: a reward if it failed high, a
    // penalty if it failed low. No other move was tried, hence the empty list.
    if (tt_move) {
      if (tt_value >= beta) {
        if (!is_capture(pos, tt_move))
          update_quiet_histories(pos, ss, tt_move, nullptr, 0, history_bonus(depth));
        if ((ss - 1)->move_count == 1 && !is_pawn_promotion((ss - 1)->current_move) &&
            !pos.state()->captured)
          penalize_refuted_move(ss, depth);
      } else if (!is_promotion(tt_move) && !is_capture(pos, tt_move)) {
        const int penalty = -history_bonus(depth);
        update_history(quiet_entry(th->quiet_history, us, tt_move), penalty);
        update_follow_ups(ss, tt_move, penalty);
      }
    }
    return tt_value;
  }

  // The table move is searched first if the node gets to its moves: its entry starts
  // loading now, far ahead.
  if (tt_move) TT.prefetch(key_after(pos, tt_move));

  // Step 6. Shortcuts: a stored declaration, a declaration, a mate in one
  if (!PV && found && tte->move() == Move16(move_win)) return value_mate - 1 - ply;
  // The root is left out because MainThread::search has already tried a declaration there.
  // Zero-window nodes with a table move skip the test to save its cost.
  if (!root && (PV || !tt_move)) {
    const Move d = pos.declaration_move(Limits.entering_king_rule);
    if (d) {
      // The exact bound and the depth max_ply let later visits pass the depth test of step 5.
      tte->store(key, value_to_tt(value_mate - 1 - ply, ply), bound_exact, max_ply, d, value_none);
      return value_mate - 1 - ply;
    }
  }
  // Tried only without a table entry, so a position already stored does not pay for the test
  // again.
  if (!in_check && !found && !root) {
    const Move16 mate = pos.mate_in_one();
    if (mate) {
      tte->store(key, value_to_tt(value_mate - 1 - ply, ply), bound_exact, max_ply, mate,
                 value_none);
      return value_mate - 1 - ply;
    }
  }

  // Step 7. Static evaluation
  Value eval = value_none;
  bool improving;
  if (in_check) {
    ss->static_eval = value_none;
    improving       = false;
  } else {
    ss->static_eval = Eval::evaluate(pos);
    // A table value replaces the static evaluation only if its bound supports the direction. With
    // a static 100, a table value of 150 is used as a lower or exact bound but ignored as an upper
    // bound.
    eval = found && tt_value != value_none && bound_fits(tte->bound(), tt_value > ss->static_eval)
               ? tt_value
               : ss->static_eval;
    // A likely null move: its position's entry starts loading now.
    if (!PV && eval >= beta) TT.prefetch(pos.key() ^ side_key);
    // value_none goes into the table as it is: it is no score to convert.
    if (!found) tte->store(key, value_none, bound_none, depth_none, move_none, ss->static_eval);
    // Compares with this side's previous turn; having been in check then counts as improving. The
    // flag lowers the futility margin of step 9: at depth 4 the lead over beta must be 488 instead
    // of 688.
    improving = (ss - 2)->static_eval == value_none || ss->static_eval >= (ss - 2)->static_eval;

    // Null-move replies, verification, internal deepening and singular searches set the flag, so
    // these shortcuts do not nest directly inside each other.
    if (!no_early_pruning) {
      // Step 8. Razoring
      if (!PV && depth <= 2 && eval <= alpha - razor_margins[depth]) {
        // At depth 1 the quiescence value is final. At depth 2 it must confirm the margin: with
        // alpha = 100 the window is -504 to -503, and a value above -504 sends the node on to the
        // normal search.
        const Value ra = alpha - (depth < 2 ? 0 : razor_margins[depth]);
        const Value v  = quiescence_nonpv(pos, ss, ra, ra + 1, 0);
        if (depth < 2 || v <= ra) return v;
      }

      // Step 9. Futility pruning
      if (!root && depth <= 8 && eval < value_sure_win &&
          eval - (improving ? 122 : 172) * depth >= beta)
        return eval;

      if (!PV) {
        // Step 10. Null move, verified when deep or near mate scores
        if (eval >= beta && (depth >= 13 || ss->static_eval >= beta - 31 * depth + 186)) {
          ss->current_move = move_none;
          ss->follow_up    = sentinel;
          pos.make_null_move(&ss->child_state);
          // For depth 10 and an eval 200 above beta, R = 1488 / 256 + 2 = 7, which leaves depth 3.
          const Depth R = (67 * depth + 818) / 256 + std::min((eval - beta) / 90, 3);
          Value v       = -search<false>(pos, ss + 1, -beta, -beta + 1, depth - R, !cut_node, true);
          pos.unmake_null_move();
          if (v >= beta) {
            // A mate found after passing the turn is not proven, so only beta is claimed.
            const Value w = v >= value_mate_bound ? beta : v;
            if (depth <= 13 && std::abs(beta) < value_sure_win) return w;
            // Searches the real moves of this same node at the reduced depth; the null move cuts
            // only if they reach beta too.
            if (search_nonpv(pos, ss, beta - 1, beta, depth - R, false, true) >= beta) return w;
          }
        }

        // Step 11. Probcut: a good capture that beats beta by a margin at reduced depth
        if (depth >= 5 && std::abs(beta) < value_mate_bound) {
          // With beta = 100 the capture must reach 302, or 278 when improving.
          const Value rbeta = std::min(beta + 202 - (improving ? 24 : 0), value_infinite);
          MoveOrderer mp(pos, tt_move, rbeta - ss->static_eval, &th->capture_history);
          int searched = 0;
          for (Move m; (m = mp.next(false)) != move_none && searched < 3;) {
            if (!pos.is_legal_move(m)) continue;
            ++searched;
            ss->current_move = m;
            ss->follow_up    = &follow_up_table(th, m);
            pos.make_move(m, &ss->child_state, pos.move_gives_check(m));
            // The cheap quiescence search filters first; only a capture that passes it gets the
            // search at depth - 4.
            Value v = -quiescence_nonpv(pos, ss + 1, -rbeta, -rbeta + 1, 0);
            if (v >= rbeta)
              v = -search<false>(pos, ss + 1, -rbeta, -rbeta + 1, depth - 4, !cut_node, false);
            pos.unmake_move(m);
            if (v >= rbeta) return v;
          }
        }
      }

      // Step 12. Internal iterative deepening
      if (depth >= 8 && !tt_move) {
        // The value is ignored: the search runs only to leave a move in the table. Depth 8 gives
        // an inner depth of 4.
        if (PV)
          search_pv(pos, ss, alpha, beta, depth * 3 / 4 - 2, true);
        else
          search_nonpv(pos, ss, alpha, beta, depth * 3 / 4 - 2, cut_node, true);
        // The inner search may have filled another slot, so the pointer, value and move are all
        // read again.
        tte      = TT.probe(key, found);
        tt_value = found ? value_from_tt(tte->value(), ply) : value_none;
        tt_move  = found ? table_move(pos, tte->move()) : move_none;
      }
    }
  }

  // Step 13. The move loop
  const FollowUpHistory* followups[4] = {(ss - 1)->follow_up, (ss - 2)->follow_up, nullptr,
                                         (ss - 4)->follow_up};
  // The quiet move that last refuted this piece's arrival on prev_sq, as recorded by
  // update_quiet_histories.
  const Move reply                    = th->reply_moves[prev_sq][pos.piece_on(prev_sq)];
  // The root's candidate did not come through table_move.
  const Move ordered_tt_move = root && !is_pseudo_legal(pos, tt_move) ? move_none : tt_move;
  MoveOrderer mp(pos, ordered_tt_move, depth, &th->quiet_history, &th->capture_history, followups,
                 reply, ss->killers);
  const int* const reduction_by_count = reduction_row(PV, improving, depth);
  // At depth 4 this is 10 moves, or 21 when improving.
  const int pruning_move_count =
      depth < 16 ? (depth * depth + 5) * (1 + improving) / 2 : std::numeric_limits<int>::max();
  // At depth 8 the bar lies 24 below the table value and the test runs at depth 5. Without a table
  // value the result goes unused, since step 14 checks for value_none.
  const Value singular_beta  = std::max(tt_value - 194 * depth / 64, -value_mate);
  const Depth singular_depth = 20 * depth / 32;

  Value best_value = -value_infinite;
  Move best_move   = move_none;
  int move_count = 0, capture_count = 0, quiet_count = 0;
  bool skip_quiets = false, tt_capture = false;
  // Moves beyond these sizes are still searched; they just escape the penalties in step 23.
  Move captures_tried[32], quiets_tried[64];
  Move child_pv[PV ? max_ply + 1 : 1];

  for (Move m; (m = mp.next(skip_quiets)) != move_none;) {
    if (m == excluded) continue;
    // With several lines, candidates before current_pv_line already have their place and are not
    // searched again; moves outside the candidate list are skipped too.
    if (root && std::find(th->root_moves.begin() + th->current_pv_line, th->root_moves.end(), m) ==
                    th->root_moves.end())
      continue;

    ss->move_count = ++move_count;
    // Stays null unless step 19 searches the child with a full window, so the root does not copy a
    // stale line.
    if (PV) (ss + 1)->pv = nullptr;
    // The child's entry starts loading before the extension and pruning tests (the table
    // move's has been loading since the probe).
    if (m != tt_move) TT.prefetch(key_after(pos, m));

    const bool cpp                = is_capture_or_pawn_promotion(pos, m);
    const bool gives              = pos.move_gives_check(m);
    const bool move_count_pruning = move_count >= pruning_move_count;

    // Step 14. Extensions: the singular table move, safe checks
    int extension = 0;
    if (m == tt_move && depth >= 7 && !root && !excluded && tt_value != value_none &&
        bound_fits(tte->bound(), true) && tte->depth() >= depth - 3 && pos.is_legal_move(m)) {
      // Asks whether the other moves come near the table score. With a table value of 200 at depth
      // 8 they must reach 176; if none does, the table move is extended by one ply. The exclusion
      // is passed through ss and must be cleared straight afterwards.
      ss->excluded_move = m;
      const Value v     = search_nonpv(pos, ss, singular_beta - 1, singular_beta, singular_depth,
                                   PV ? false : cut_node, true);
      ss->excluded_move = move_none;
      extension         = v < singular_beta;
    } else if (gives && !move_count_pruning) {
      // A check is extended only if the exchange on its square loses nothing.
      extension = see_at_least(pos, m, 0);
    }
    const Depth new_depth = depth - 1 + extension;

    // Step 15. Pruning at shallow depth
    if (!root && best_value > -value_mate_bound) {
      // Pruning needs a best_value better than being mated, so at least one legal move has been
      // searched by then. Skipped moves therefore cannot turn into a false mate in step 23.
      if (cpp || gives) {
        if (!extension && !see_at_least(pos, m, -51 * depth * depth)) continue;
      } else {
        if (move_count_pruning) {
          skip_quiets = true;
          continue;
        }
        // The depth this move would get after its usual reduction; the margins below scale with it
        // rather than with the full depth.
        const Depth lmr_depth =
            std::max(new_depth - reduction_by_count[std::min(move_count, 63)], 0);
        if (lmr_depth <= 8 && follow_up_entry(*(ss - 1)->follow_up, m) < 0 &&
            follow_up_entry(*(ss - 2)->follow_up, m) < 0)
          continue;
        // At lmr_depth 2 the move is dropped when alpha is at least 646 above the static
        // evaluation. In check there is no such evaluation to compare.
        if (!in_check && lmr_depth <= 11 && alpha >= ss->static_eval + 256 + 195 * lmr_depth)
          continue;
        if (!see_at_least(pos, m, -40 * lmr_depth * lmr_depth)) continue;
      }
    }

    // Step 16. Legality, checked as late as possible
    if (!root && !pos.is_legal_move(m)) {
      // An illegal move gives its number back, so a node whose moves are all illegal ends with a
      // count of 0 and is scored as mate.
      ss->move_count = --move_count;
      continue;
    }

    // Step 17. Make the move
    ss->current_move = m;
    tt_capture       = tt_capture || (m == tt_move && cpp);
    ss->follow_up    = &follow_up_table(th, m);
    pos.make_move(m, &ss->child_state, gives);

    // Step 18. Late move reductions, then the full-depth zero-window search if needed
    Value v = -value_infinite;  // the first move of a PV node goes straight to step 19
    bool full_search;
    if (depth >= 3 && move_count > 1 && (!cpp || move_count_pruning)) {
      int r = reduction_by_count[std::min(move_count, 63)];
      if (cpp) {
        if (r > 0) --r;
      } else {
        // A positive sum of the move's histories reduces it less, a negative one more; each full
        // 20000 is worth one ply.
        const int stat = follow_up_entry(*(ss - 1)->follow_up, m) +
                         quiet_entry(th->quiet_history, us, m) +
                         follow_up_entry(*(ss - 2)->follow_up, m) +
                         follow_up_entry(*(ss - 4)->follow_up, m) - 4000;
        ss->history_score = stat;
        const int adj     = stat >= 0 && (ss - 1)->history_score < 0   ? -1
                            : stat < 0 && (ss - 1)->history_score >= 0 ? 1
                                                                       : 0;
        r = std::max(r + tt_capture + (!PV && cut_node ? 2 : 0) + adj - stat / 20000, 0);
      }
      // At least depth 1 remains, so a reduction alone does not drop into quiescence.
      const Depth d = std::max(new_depth - r, 1);
      v             = -search<false>(pos, ss + 1, -(alpha + 1), -alpha, d, true, false);
      full_search   = v > alpha && d != new_depth;
    } else {
      full_search = !PV || move_count > 1;
    }
    if (full_search)
      v = -search<false>(pos, ss + 1, -(alpha + 1), -alpha, new_depth, PV ? true : !cut_node,
                         false);

    // Step 19. The full window for the first move and for moves that may raise alpha
    if (PV && (move_count == 1 || (v > alpha && (root || v < beta)))) {
      // Terminated beforehand, so a child that returns early leaves an empty line.
      child_pv[0]  = move_none;
      (ss + 1)->pv = child_pv;
      v            = -search<true>(pos, ss + 1, -beta, -alpha, new_depth, false, false);
    }

    // Step 20. Undo the move
    pos.unmake_move(m);
    // Checked after the move is undone, so the board is restored, and before the score is used, so
    // an aborted value reaches neither the root candidates nor the table.
    if (Threads.stop.load(std::memory_order_relaxed)) return 0;

    // Step 21. Root candidates keep their score and line
    if (root) {
      RootCandidate& rm = *std::find(th->root_moves.begin(), th->root_moves.end(), m);
      if (move_count == 1 || v > alpha) {
        rm.score           = v;
        rm.max_ply_reached = th->max_ply_reached;
        rm.pv.resize(1);
        if (const Move* p = (ss + 1)->pv)
          for (; *p; ++p) rm.pv.push_back(*p);
        if (move_count > 1 && th->index == 0) th->best_move_switches.fetch_add(1);
      } else {
        // The zero window showed only that this move is no better, so it has no score worth
        // ranking. The stable sort of the root driver keeps such moves in their earlier order.
        rm.score = -value_infinite;
      }
    }

    // Step 22. New best move
    if (v > best_value) {
      best_value = v;
      // At a zero-window node a value above alpha has also reached beta, so only PV nodes raise
      // alpha and go on.
      if (v > alpha) {
        if (PV && !root) update_pv(ss->pv, m, (ss + 1)->pv);
        best_move = m;
        if (PV && v < beta) {
          alpha = v;
        } else {
          ss->history_score = std::max(ss->history_score, 0);
          break;
        }
      }
    }

    if (m != best_move) {
      if (cpp) {
        if (capture_count < 32) captures_tried[capture_count++] = m;
      } else if (quiet_count < 64) {
        quiets_tried[quiet_count++] = m;
      }
    }
  }

  // Step 23. Mate, learning and the table store
  if (!move_count) {
    // Having no move besides the excluded one is not mate. Returning alpha stays below the
    // singular bar, so the table move gets its extension.
    if (excluded) return alpha;
    best_value = ply - value_mate;
  } else {
    const int bonus     = history_bonus(depth);
    const bool captured = pos.state()->captured != NO_PIECE;
    if (best_move) {
      if (is_capture_or_pawn_promotion(pos, best_move)) {
        update_history(
            capture_entry(th->capture_history, best_move, pos.piece_on(move_to(best_move))), bonus);
        for (int i = 0; i < capture_count; ++i) {
          const Move c = captures_tried[i];
          update_history(capture_entry(th->capture_history, c, pos.piece_on(move_to(c))), -bonus);
        }
      } else {
        update_quiet_histories(pos, ss, best_move, quiets_tried, quiet_count, bonus);
      }
      // Being the opponent's first choice and a non-capture, the previous move is penalized when
      // it is answered this well.
      if ((ss - 1)->move_count == 1 && !captured) penalize_refuted_move(ss, depth);
    } else if (depth >= 3 && !captured && is_real_move((ss - 1)->current_move)) {
      // Nothing here beat alpha, so the quiet move that led to this node is rewarded.
      update_follow_ups(ss - 1, (ss - 1)->current_move, bonus);
    }
    if (excluded) return best_value;
  }

  // Reaching beta proves only a lower bound. An exact score needs a PV node whose best move raised
  // alpha; everything else is an upper bound.
  tte->store(key, value_to_tt(best_value, ply),
             best_value >= beta ? bound_lower
             : PV && best_move  ? bound_exact
                                : bound_upper,
             depth, best_move, ss->static_eval);
  return best_value;
}

}  // namespace

Value search_pv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth,
                bool no_early_pruning) {
  return search<true>(pos, ss, alpha, beta, depth, false, no_early_pruning);
}

Value search_nonpv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth,
                   bool cut_node, bool no_early_pruning) {
  return search<false>(pos, ss, alpha, beta, depth, cut_node, no_early_pruning);
}

// Expects pos at the node itself with its moves undone, because the reply table is indexed by the
// opponent's piece standing where it just arrived. quiets may be null when count is 0, and must
// not contain best, which would cancel its bonus.
void update_quiet_histories(const Position& pos, SearchStackEntry* ss, Move best,
                            const Move* quiets, int count, int bonus) {
  // Shifting only for a new move keeps the two killers different.
  if (ss->killers[0] != best) {
    ss->killers[1] = ss->killers[0];
    ss->killers[0] = best;
  }
  WorkerThread* const th = pos.thread();
  const Color us         = pos.side_to_move();
  update_history(quiet_entry(th->quiet_history, us, best), bonus);
  update_follow_ups(ss, best, bonus);
  const Move prev = (ss - 1)->current_move;
  if (is_real_move(prev)) th->reply_moves[move_to(prev)][pos.piece_on(move_to(prev))] = best;
  for (int i = 0; i < count; ++i) {
    update_history(quiet_entry(th->quiet_history, us, quiets[i]), -bonus);
    update_follow_ups(ss, quiets[i], -bonus);
  }
}

}  // namespace Search
