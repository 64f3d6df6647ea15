// Search speed: nodes per second of a fixed-depth search from the start position, with one
// thread and with eight (the helpers search the same depths, sharing the table).
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include "bench_support.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "search/search_options.h"
#include "search/thread.h"
#include "search/tt.h"
#include "usi/options.h"

namespace {

void BM_SearchStartPosition(benchmark::State& state) {
  init_board_once();
  define_options_once();
  const int threads  = int(state.range(0));
  const int depth    = int(state.range(1));
  Options["Threads"] = std::to_string(threads);
  Threads.resize(size_t(threads));
  TT.resize(64);

  NullBuffer null;
  std::streambuf* console = std::cout.rdbuf(&null);
  uint64_t nodes          = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Search::clear();
    Position pos;
    StateList states = std::make_unique<std::deque<PositionState>>(1);
    pos.set_from_sfen(SFEN_HIRATE, &states->back(), Threads.main());
    SearchLimits limits;
    limits.depth  = depth;
    limits.silent = true;
    state.ResumeTiming();
    Threads.launch_search(pos, states, limits, false);
    Threads.main()->wait_until_idle();
    nodes += Threads.nodes_searched();
  }
  std::cout.rdbuf(console);
  state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
  Threads.resize(1);
}
BENCHMARK(BM_SearchStartPosition)
    ->Args({1, 38})
    ->Args({8, 38})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
