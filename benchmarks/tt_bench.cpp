// The memory clear of the transposition table at "Hash" 4096 with 8 threads: the work
// of every "isready", split over the threads.
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench_support.h"
#include "search/tt.h"
#include "usi/options.h"

namespace {

void BM_HashClear4096MbEightThreads(benchmark::State& state) {
  define_options_once();
  Options["Threads"] = std::string("8");
  TT.resize(4096);
  NullBuffer null;
  std::streambuf* console = std::cout.rdbuf(&null);
  for (auto _ : state) {
    TT.clear();
    benchmark::DoNotOptimize(TT.table[TT.cluster_count - 1].slot[2].depth());
  }
  std::cout.rdbuf(console);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TT.cluster_count) * 32);
  TT.resize(1);
}
BENCHMARK(BM_HashClear4096MbEightThreads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
