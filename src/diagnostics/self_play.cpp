#include "board/movegen.h"
#include "diagnostics/search_runner.h"
#include "diagnostics/test_commands.h"
#include "search/search.h"
#include "search/search_options.h"
#include "usi/commands.h"
#include "usi/options.h"
#include "usi/output_lock.h"

namespace Diag {

namespace {

constexpr int GAME_PLIES = 256;

// One game from the start position on the loop position. The first search takes the
// game's history over into the pool; the moves are then appended there.
void play_game(Position& pos, const SearchLimits& limits) {
  StateList states;
  USI::reset_to_start(pos, states);
  for (int ply = 0; ply < GAME_PLIES; ++ply) {
    MoveList legal;
    legal.last = MoveGen::generate_legal_all(pos, legal.moves);
    if (legal.size() == 0) return;
    search_to_limits(pos, states, limits);
    const RootCandidateList candidates = Threads.main()->root_moves;
    if (candidates.empty()) return;
    // A resignation or a declaration ends the game: neither is a move on the board.
    const Move m = candidates[0].pv[0];
    if (!Search::is_real_move(m)) return;
    Threads.game_states->emplace_back();
    pos.make_move(m, &Threads.game_states->back(), pos.move_gives_check(m));
  }
}

}  // namespace

void test_autoplay(Position& pos, uint64_t n) {
  write_line(text_of("Auto Play test , loop_max = ", n));
  SearchLimits limits;
  limits.time[Black] = limits.time[White] = 1000;
  limits.silent                           = true;

  UsiOption& delay              = Options.find("NetworkDelay")->second;
  const std::string saved_delay = delay.value();
  delay                         = std::string("1900");
  Search::clear();
  for (uint64_t i = 0; i < n; ++i) {
    play_game(pos, limits);
    write_text(".");
  }
  if (delay.value() != saved_delay) delay = saved_delay;
}

}  // namespace Diag
