// Perft speed: leaf nodes per second of the legal generators with make and unmake, single
// thread, start position to depth 5 and "matsuri" to depth 3.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "board/bitboard.h"
#include "board/movegen.h"
#include "board/position.h"
#include "search/perft.h"

namespace {

// Measures move generation in two ways: a perft walk to a fixed depth, and repeated calls of the
// legal generator on one position. Both set up their position before the timed loop, add up what
// they produced over all iterations, and let the library divide the sum by the elapsed time.
void perft_bench(benchmark::State& state, const char* sfen, int depth) {
  init_board_once();
  Position pos;
  PositionState st;
  NodeCounter counter;
  pos.set_from_sfen(sfen, &st, &counter);
  uint64_t leaves = 0;
  for (auto _ : state) leaves += Search::perft(pos, depth);
  state.counters["leaves/s"] = benchmark::Counter(double(leaves), benchmark::Counter::kIsRate);
}

void generate_legal_bench(benchmark::State& state, const char* sfen) {
  init_board_once();
  Position pos;
  PositionState st;
  NodeCounter counter;
  pos.set_from_sfen(sfen, &st, &counter);
  MoveList list;
  uint64_t moves = 0;
  for (auto _ : state) {
    // Each iteration overwrites the same list from its start; the generator returns one past the
    // last move, so the pointer difference is the move count.
    ScoredMove* end = MoveGen::generate_legal_all(pos, list.begin());
    benchmark::DoNotOptimize(end);
    moves += uint64_t(end - list.begin());
  }
  state.counters["moves/s"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
}

}  // namespace

// The name after the function only labels the run; the values behind it are passed on as sfen and
// depth.
BENCHMARK_CAPTURE(perft_bench, start_depth5, SFEN_HIRATE, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perft_bench, matsuri_depth3, SFEN_MATSURI, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(generate_legal_bench, most_moves,
                  "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1");
