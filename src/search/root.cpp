// The root driver: what the search threads do once woken. `MainThread::search` prepares the
// search, answers perft, plays a declaration or resigns without searching, plans the time,
// starts the helpers, votes for the best thread and answers "bestmove" (a mate search runs
// the mate solver instead and answers "checkmate"); `WorkerThread::search` is the iterative
// deepening every thread runs.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "board/movegen.h"
#include "book/book_picker.h"
#include "mate/mate_solver.h"
#include "search/perft.h"
#include "search/search.h"
#include "search/search_options.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/usi_text.h"

namespace {

bool stopped() { return Threads.stop.load(std::memory_order_acquire); }

// Writes the info lines of pos's thread; an empty text (nothing to report yet) writes nothing.
void print_info(Position& pos, int depth, Value alpha, Value beta) {
  const std::string text = USI::info_lines(pos, depth, alpha, beta);
  if (!text.empty()) std::cout << OutputLock::lock << text << std::endl << OutputLock::unlock;
}

// The skill level weakens play below 20 by picking among the best lines at random, the
// weaker the level the further from the best.
struct SkillHandicap {
  SkillHandicap(int skill_level, const RootCandidateList& candidates)
      : level(skill_level), root_moves(candidates) {}
  bool active() const { return level < 20; }
  Move pick_move(size_t multi_pv);

  int level;
  Move best = move_none;
  const RootCandidateList& root_moves;
};

// Adds to each score a push that grows with the distance from the top, plus a random part; the
// highest sum wins. The lines must be sorted, best first. At level 10 weakness is 100: with scores
// 200, 150, 130 and 120 delta is 80, the top gains 0 to 61 and the second 39 to 100, so the second
// can win with up to 250.
Move SkillHandicap::pick_move(size_t multi_pv) {
  static XorshiftRandom rng{uint64_t(now_ms())};
  const Value top    = root_moves[0].score;
  const int weakness = 120 - 2 * level;
  const int delta    = std::min(top - root_moves[multi_pv - 1].score, 90);
  int max_score      = -value_infinite;
  for (size_t i = 0; i < multi_pv; ++i) {
    const Value score = root_moves[i].score;
    const int r       = int(uint32_t(rng.next()) % uint32_t(weakness));
    const int push    = ((top - score) * weakness + delta * r) >> 7;
    if (score + push >= max_score) {
      max_score = score + push;
      best      = root_moves[i].pv[0];
    }
  }
  return best;
}

// The thread whose first candidate the threads, weighted by score and depth, vote for.
WorkerThread* vote_for_best_thread() {
  // Counting from the lowest score plus 14 leaves the worst thread a vote too. Say A votes x with
  // score 50 at depth 12, while B and C vote y with 20 at 15 and 30 at 14: x gets 44 * 12 = 528, y
  // gets 210 + 336 = 546, and C, whose vote put y ahead, is returned.
  Value min_score = value_infinite;
  for (WorkerThread* th : Threads.threads) min_score = std::min(min_score, th->root_moves[0].score);
  // 64 bits: hundreds of threads at deep iterations overflow 32.
  std::map<Move, int64_t> votes;
  int64_t best_total = 0;
  WorkerThread* best = Threads.main();
  for (WorkerThread* th : Threads.threads) {
    const RootCandidate& rc = th->root_moves[0];
    int64_t& total          = votes[rc.pv[0]];
    total += int64_t(rc.score - min_score + 14) * th->completed_depth;
    if (total > best_total) {
      best_total = total;
      best       = th;
    }
  }
  return best;
}

// A winning declaration among the candidates is played first, without a search.
bool play_declaration(Position& root, RootCandidateList& root_moves, const SearchLimits& limits) {
  Move d = root.declaration_move(limits.entering_king_rule);
  if (d && d != move_win) d = root.move_from_move16(Move16(d));
  const auto declared = d ? std::find(root_moves.begin(), root_moves.end(), d) : root_moves.end();
  if (declared == root_moves.end()) return false;
  std::swap(*declared, root_moves[0]);
  root_moves[0].score = value_mate - 2;
  if (!limits.silent) print_info(root, 1, -value_infinite, value_infinite);
  return true;
}

// "go mate": the solver on this thread alone, with "info" lines while it works and one
// "checkmate" line at the end. A search that could not decide keeps its time (or waits for
// "stop") before it answers "timeout".
void run_mate_search(Position& root, const RootCandidateList& candidates) {
  const SearchLimits& limits = Search::Limits;
  const auto out_of_time     = [&] {
    return stopped() || (limits.movetime && Time.elapsed() >= limits.movetime);
  };
  Mate::SolverControl control;
  control.should_stop = out_of_time;
  control.report      = [](int depth, uint64_t nodes) {
    const int64_t ms = Time.elapsed();
    write_line(text_of("info depth ", depth, " nodes ", nodes, " time ", ms, " nps ",
                            nodes * 1000 / uint64_t(std::max<int64_t>(ms, 1))));
  };
  std::vector<Move> first_moves;
  for (const RootCandidate& rc : candidates) first_moves.push_back(rc.pv[0]);
  const Mate::MateAnswer answer = Mate::solve_mate(root, first_moves, control);

  std::string text;
  if (answer.outcome == Mate::MateOutcome::mate)
    for (Move m : answer.line) text += (text.empty() ? "" : " ") + USI::move_text(m);
  else if (answer.outcome == Mate::MateOutcome::nomate)
    text = "nomate";
  else {
    while (!out_of_time()) USI::sleep_ms(1);
    text = "timeout";
  }
  write_line("checkmate " + text);
}

}  // namespace

namespace Search {

void init_options(UsiOptionMap& options) {
  BookPicker::init_options(options);
  UsiOption::define_from(options["PvInterval"], UsiOption(int64_t(300), 0, 100000));
  UsiOption::define_from(options["ResignValue"], UsiOption(int64_t(99999), 0, 99999));
  UsiOption::define_from(options["ConsiderationMode"], UsiOption(false));
  UsiOption::define_from(options["OutputFailLHPV"], UsiOption(true));
}

size_t multi_pv_lines() { return size_t(int64_t(Options["MultiPV"])); }

void clear() {
  // The main thread waits for its helpers before it ends a search, so once it is idle no search
  // reads the tables being rebuilt below.
  Threads.main()->wait_until_idle();
  init_reductions();
  book_picker.reload_book();
  TT.clear();
  Threads.clear_tables();
}

}  // namespace Search

bool RootCandidate::extend_ponder_move(Position& root, Move candidate) {
  const Move m = pv[0];
  if (!Search::is_real_move(m)) return false;

  PositionState st;
  root.make_move(m, &st, root.move_gives_check(m));
  // Both sources of a reply are checked against the legal moves: the table entry may belong to
  // another position, and the candidate may come from a line with another first move.
  MoveList legal;
  legal.last = MoveGen::generate_legal_all(root, legal.moves);
  bool found;
  const TTSlot* slot = TT.probe(root.key(), found);
  Move reply         = found ? root.move_from_move16(slot->move()) : move_none;
  if (!reply || !legal.contains(reply)) reply = legal.contains(candidate) ? candidate : move_none;
  root.unmake_move(m);

  if (!reply) return false;
  pv.push_back(reply);
  return true;
}

void MainThread::search() {
  SearchLimits& limits      = Search::Limits;
  limits.consideration_mode = int64_t(Options["ConsiderationMode"]);
  limits.output_fail_lh_pv  = int64_t(Options["OutputFailLHPV"]);
  last_pv_time              = 0;
  ponder_candidate          = move_none;

  // Contempt: a draw is worth a little less than nothing to the side it is counted for.
  const Color us                           = root_position.side_to_move();
  const int c                              = int(int64_t(Options["Contempt"])) * 90 / 100;
  const Color contempt_side                = int64_t(Options["ContemptFromBlack"]) ? Black : us;
  drawValueTable[rep_draw][contempt_side]  = -c;
  drawValueTable[rep_draw][~contempt_side] = c;

  limits.pv_interval =
      limits.infinite || limits.consideration_mode ? 0 : int64_t(Options["PvInterval"]);

  if (limits.perft) {
    // Locked line by line, so that a count of hours holds no other output back; "stop" and
    // "quit" end it.
    const uint64_t total =
        Search::perft_divide(root_position, limits.perft, write_text, &Threads.stop);
    nodes.store(total, std::memory_order_relaxed);
    return;
  }

  if (limits.mate_search) {
    run_mate_search(root_position, root_moves);
    return;
  }

  bool searched = false;
  if (root_moves.empty()) {
    root_moves.emplace_back(move_resign);
    root_moves[0].score = -value_mate;
    if (!limits.silent) print_info(root_position, 1, -value_infinite, value_infinite);
  } else if (!Search::book_picker.probe_root(*this, limits) &&
             !play_declaration(root_position, root_moves, limits)) {
    // The book move comes first, then the declaration.
    Time.plan(limits, us, root_position.game_ply());
    TT.generation = uint8_t(TT.generation + 8);
    for (WorkerThread* th : Threads.threads) th->best_move_switches.store(0);
    for (WorkerThread* th : Threads.threads)
      if (th != this) th->wake_for_search();
    WorkerThread::search();
    searched = true;
  }

  // Pondering or searching without limit: the answer waits for "stop" or "ponderhit".
  while (!stopped() && (ponder.load(std::memory_order_acquire) || limits.infinite))
    USI::sleep_ms(1);
  Threads.stop.store(true, std::memory_order_release);
  for (WorkerThread* th : Threads.threads)
    if (th != this) th->wait_until_idle();

  WorkerThread* best = this;
  if (searched && int64_t(Options["MultiPV"]) == 1 && limits.depth == 0 &&
      int64_t(Options["USI_SkillLevel"]) >= 20)
    best = vote_for_best_thread();
  RootCandidate& answer = best->root_moves[0];
  previous_score        = answer.score;
  if (best != this && !limits.silent && !limits.consideration_mode)
    print_info(best->root_position, best->completed_depth, -value_infinite, value_infinite);

  // Resign when the score (in centipawn text units) falls to -ResignValue or below.
  if (answer.score != -value_infinite &&
      answer.score * 100 / 90 <= -int64_t(Options["ResignValue"]))
    answer.pv[0] = move_resign;

  if (limits.silent) return;
  // Nothing follows a resignation or a declaration.
  const bool ponder_move =
      Search::is_real_move(answer.pv[0]) &&
      (answer.pv.size() >= 2 || answer.extend_ponder_move(root_position, ponder_candidate));
  std::cout << OutputLock::lock << "bestmove " << USI::move_text(answer.pv[0]);
  if (ponder_move) std::cout << " ponder " << USI::move_text(answer.pv[1]);
  std::cout << std::endl << OutputLock::unlock;
}

void WorkerThread::search() {
  using namespace Search;
  SearchStackEntry stack[stack_size];
  SearchStackEntry* const ss = stack + stack_sentinels;
  std::fill(stack, stack + stack_sentinels + 3, SearchStackEntry{});
  for (int i = 0; i < stack_sentinels; ++i) stack[i].follow_up = &follow_up[0][0];

  MainThread* const main     = index == 0 ? static_cast<MainThread*>(this) : nullptr;
  const SearchLimits& limits = Limits;

  size_t multi_pv = Search::multi_pv_lines();
  const int level = int(int64_t(Options["USI_SkillLevel"]));
  SkillHandicap skill(level, root_moves);
  if (skill.active() && multi_pv < 5) multi_pv = 4;
  multi_pv = std::min(multi_pv, root_moves.size());

  Value alpha = -value_infinite, beta = value_infinite, best_value = -value_infinite;
  Value delta         = 16;
  double changes      = 0;
  double time_factor  = 1.0;
  Move last_best      = move_none;
  int last_best_depth = 0;
  int shown_depth     = 0;  // the last iteration whose lines were all written

  while (++root_depth <= 126 && !stopped() &&
         !(main && limits.depth && limits.depth < root_depth)) {
    for (RootCandidate& rc : root_moves) rc.previous_score = rc.score;

    for (current_pv_line = 0; current_pv_line < multi_pv && !stopped(); ++current_pv_line) {
      max_ply_reached = 0;
      if (root_depth >= 5) {
        const Value p = root_moves[current_pv_line].previous_score;
        delta         = 16;
        alpha         = std::max(p - 16, -value_infinite);
        beta          = std::min(p + 16, value_infinite);
      }

      // Aspiration: widen the window on the side that failed until the value fits.
      int failed_high = 0;
      for (;;) {
        best_value =
            search_pv(root_position, ss, alpha, beta, std::max(root_depth - failed_high, 1), false);
        std::stable_sort(root_moves.begin() + current_pv_line, root_moves.end());
        if (stopped()) break;

        if (main && multi_pv == 1 && (best_value <= alpha || best_value >= beta) &&
            Time.elapsed() > 3000 &&
            (root_depth < 3 || Time.elapsed() >= main->last_pv_time + limits.pv_interval) &&
            !limits.silent && limits.output_fail_lh_pv) {
          main->last_pv_time = Time.elapsed();
          print_info(root_position, root_depth, alpha, beta);
        }

        if (best_value <= alpha) {
          beta        = (alpha + beta) / 2;
          alpha       = std::max(best_value - delta, -value_infinite);
          failed_high = 0;
        } else if (best_value >= beta) {
          beta = std::min(best_value + delta, value_infinite);
          ++failed_high;
        } else {
          break;
        }
        delta += delta / 4 + 5;
      }

      std::stable_sort(root_moves.begin(), root_moves.begin() + current_pv_line + 1);

      if (main && !limits.silent) {
        const int64_t elapsed = Time.elapsed();
        const bool stop       = stopped();
        if ((stop || ((current_pv_line + 1 == multi_pv || elapsed > 3000) &&
                      (root_depth < 3 || elapsed >= main->last_pv_time + limits.pv_interval))) &&
            !(stop && limits.consideration_mode)) {
          main->last_pv_time = elapsed;
          print_info(root_position, root_depth, alpha, beta);
          if (stop || current_pv_line + 1 == multi_pv) shown_depth = root_depth;
        }
      }
    }

    if (!stopped()) completed_depth = root_depth;
    if (root_moves[0].pv[0] != last_best) {
      last_best       = root_moves[0].pv[0];
      last_best_depth = root_depth;
    }
    if (!main) continue;

    // Mate found: stop at the mate limit, or once no deeper search can find a shorter mate.
    if (multi_pv == 1) {
      if (limits.mate) {
        if (best_value >= value_mate_bound && value_mate - best_value <= limits.mate)
          Threads.stop.store(true, std::memory_order_release);
      } else if ((best_value >= value_mate_bound && 2 * (value_mate - best_value) < root_depth) ||
                 (best_value <= -value_mate_bound && 2 * (value_mate + best_value) < root_depth)) {
        break;
      }
    }
    if (root_moves[0].pv.size() >= 2) main->ponder_candidate = root_moves[0].pv[1];
    if (skill.active() && root_depth == skill.level + 1) skill.best = skill.pick_move(multi_pv);
    changes *= 0.5;

    // Time management: stop once the planned time, scaled by how the search goes, is used.
    if (limits.fixed_limit() || Time.stop_time || stopped()) continue;
    const double falling =
        std::clamp(double((main->previous_score - best_value) * 9 + 314) / 581, 0.5, 1.5);
    time_factor = last_best_depth + 10 < completed_depth ? 1.95 : 1.0;
    for (WorkerThread* th : Threads.threads) changes += double(th->best_move_switches.exchange(0));
    if (root_moves.size() != 1) {
      const double reduction   = std::pow(main->last_time_factor, 0.528) / time_factor;
      const double instability = changes / double(Threads.threads.size());
      if (double(Time.elapsed()) <= double(Time.optimum) * reduction * falling * (1 + instability))
        continue;
    }
    if (main->ponder.load(std::memory_order_acquire)) {
      Time.stop_time = Time.minimum;
    } else {
      const int64_t e = Time.elapsed_from_ponderhit();
      Time.stop_time  = std::max(
           Time.minimum, std::min(Time.remaining, std::max(ceil1000(e), Time.minimum_thinking_time) -
                                                      Time.network_delay));
    }
  }
  if (!main) return;

  main->last_time_factor = time_factor;
  // A depth or mate limit can end the search while the interval holds the last lines back.
  if (!limits.silent && completed_depth > shown_depth)
    print_info(root_position, completed_depth, -value_infinite, value_infinite);
  if (skill.active()) {
    const Move m = skill.best ? skill.best : skill.pick_move(multi_pv);
    std::swap(*std::find(root_moves.begin(), root_moves.end(), m), root_moves[0]);
  }
}
