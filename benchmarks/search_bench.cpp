// Search speed: nodes per second and time to a fixed depth with 1, 4, 8 and 15 threads from
// the start position and from matsuri (the helpers search the same depths, sharing the
// table; the time is until the main thread completes the depth).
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

const char* const kPositions[] = {SFEN_HIRATE, SFEN_MATSURI};

void use_pool(int threads, size_t hash_mb) {
  init_board_once();
  define_options_once();
  Options["Threads"] = std::to_string(threads);
  Threads.resize(size_t(threads));
  TT.resize(hash_mb);
}

// One silent fixed-depth search of kPositions[position] on cleared tables; its node count.
uint64_t search_to_depth(int position, int depth) {
  Position pos;
  StateList states = std::make_unique<std::deque<PositionState>>(1);
  pos.set_from_sfen(kPositions[position], &states->back(), Threads.main());
  SearchLimits limits;
  limits.depth  = depth;
  limits.silent = true;
  Threads.launch_search(pos, states, limits, false);
  Threads.main()->wait_until_idle();
  return Threads.nodes_searched();
}

// Args: position (0 start, 1 matsuri), threads, depth.
void BM_Search(benchmark::State& state) {
  const int position = int(state.range(0)), threads = int(state.range(1));
  use_pool(threads, 64);
  NullBuffer null;
  std::streambuf* console = std::cout.rdbuf(&null);
  uint64_t nodes          = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Search::clear();
    state.ResumeTiming();
    nodes += search_to_depth(position, int(state.range(2)));
  }
  std::cout.rdbuf(console);
  state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
  Threads.resize(1);
}
BENCHMARK(BM_Search)
    ->ArgNames({"matsuri", "threads", "depth"})
    ->Args({0, 1, 38})
    ->Args({0, 4, 38})
    ->Args({0, 8, 38})
    ->Args({0, 15, 38})
    ->Args({1, 1, 12})
    ->Args({1, 8, 12})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
