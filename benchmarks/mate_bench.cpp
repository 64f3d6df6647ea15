// Calls per second of the mate-in-one detector on a fixed set of positions:
// generated mate-prone ones (about one in eight has a mate in one) and two
// ordinary game positions.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/mate/mate_positions.h"
#include "bench_support.h"
#include "board/bitboard.h"
#include "board/position.h"

namespace {

struct BenchPosition {
  Position pos;
  PositionState st;
};

std::vector<std::unique_ptr<BenchPosition>> fixed_positions() {
  init_board_once();
  std::vector<std::unique_ptr<BenchPosition>> set;
  auto add = [&](const std::string& sfen) {
    auto p = std::make_unique<BenchPosition>();
    if (p->pos.set_from_sfen(sfen, &p->st, nullptr) && !p->pos.in_check())
      set.push_back(std::move(p));
  };
  add(SFEN_HIRATE);
  add(SFEN_MATSURI);
  for (int crowd = 0; crowd < 3; ++crowd) {
    mate_test::MatePositionGenerator gen(1234 + crowd, crowd);
    for (int i = 0; i < 1000; ++i) add(mate_test::to_sfen(gen.next()));
  }
  return set;
}

void BM_MateInOne(benchmark::State& state) {
  static const auto positions = fixed_positions();
  int64_t calls = 0, mates = 0;
  for (auto _ : state) {
    for (const auto& p : positions) {
      const Move16 m = p->pos.mate_in_one();
      benchmark::DoNotOptimize(m);
      mates += m != 0;
    }
    calls += int64_t(positions.size());
  }
  state.counters["calls/s"]    = benchmark::Counter(double(calls), benchmark::Counter::kIsRate);
  state.counters["positions"]  = double(positions.size());
  state.counters["mate share"] = double(mates) / double(calls ? calls : 1);
}
BENCHMARK(BM_MateInOne);

}  // namespace
