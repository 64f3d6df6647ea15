// Speed of the board layer's hot path: make+unmake, gives-check, legality,
// attackers, and SFEN parsing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "board/bitboard.h"
#include "board/movegen.h"
#include "board/position.h"

namespace {

// Times single operations of the board layer over five fixed positions. The positions are built on
// first use together with their legal moves and then shared, so no benchmark generates moves in
// its inner loop. Each make is paired with an unmake, which hands the positions on unchanged.
// Every benchmark reports the number of operations it did, from which the library derives a rate
// per second.
const char* const BenchSfens[] = {
    SFEN_HIRATE,
    SFEN_MATSURI,
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "ln1s3n1/1r2k1g2/1pppgp1pl/p5p1p/5P3/9/PPPP2PPP/1B1R1G2L/LNG1K1SN1 w BSPsp 32",
    "1n1g2s2/r2sk3l/l4p3/pp1pp1R1p/2K6/P4P2P/1PP1P2S1/L1GSG3L/BN7 w BGN3Pn3p 58",
};

// The position is given the addresses of root and counter in the same object, so an object must
// not move once built. That is why positions() stores pointers to heap objects.
struct BenchPosition {
  Position pos;
  PositionState root;
  NodeCounter counter;
  std::vector<Move> moves;

  explicit BenchPosition(const char* sfen) {
    pos.set_from_sfen(sfen, &root, &counter);
    MoveList list;
    list.last = MoveGen::generate_legal_all(pos, list.moves);
    for (const ScoredMove& sm : list) moves.push_back(sm.move);
  }
};

std::vector<BenchPosition*>& positions() {
  // The static initialiser runs once, on the first call, and sets up the board tables before any
  // SFEN is parsed. The objects live until the process ends.
  static std::vector<BenchPosition*> all = [] {
    init_board_once();
    std::vector<BenchPosition*> v;
    for (const char* sfen : BenchSfens) v.push_back(new BenchPosition(sfen));
    return v;
  }();
  return all;
}

void BM_MakeUnmake(benchmark::State& state) {
  int64_t moves = 0;
  PositionState st;
  for (auto _ : state)
    for (BenchPosition* bp : positions())
      for (Move m : bp->moves) {
        // One st serves every move because each is unmade before the next is made. The check flag
        // is worked out here, so its cost is part of the figure.
        bp->pos.make_move(m, &st, bp->pos.move_gives_check(m));
        bp->pos.unmake_move(m);
        ++moves;
      }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_MakeUnmake);

void BM_GivesCheck(benchmark::State& state) {
  int64_t moves = 0;
  for (auto _ : state)
    for (BenchPosition* bp : positions())
      for (Move m : bp->moves) {
        benchmark::DoNotOptimize(bp->pos.move_gives_check(m));
        ++moves;
      }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_GivesCheck);

void BM_IsLegalAndPseudoLegal(benchmark::State& state) {
  int64_t moves = 0;
  for (auto _ : state)
    for (BenchPosition* bp : positions())
      for (Move m : bp->moves) {
        // The legality test runs only when the pseudo-legal test passes.
        benchmark::DoNotOptimize(bp->pos.is_pseudo_legal_move(m) && bp->pos.is_legal_move(m));
        ++moves;
      }
  state.SetItemsProcessed(moves);
}
BENCHMARK(BM_IsLegalAndPseudoLegal);

void BM_AttackersOfSquare(benchmark::State& state) {
  int64_t squares = 0;
  for (auto _ : state)
    for (BenchPosition* bp : positions())
      for (Square sq = 0; sq < 81; ++sq) {
        benchmark::DoNotOptimize(bp->pos.attackers_of_square(Black, sq));
        ++squares;
      }
  // One pass adds 81 squares for each of five positions, 405 items.
  state.SetItemsProcessed(squares);
}
BENCHMARK(BM_AttackersOfSquare);

void BM_SfenParse(benchmark::State& state) {
  // Needed here because this benchmark does not go through positions().
  init_board_once();
  Position pos;
  PositionState st;
  NodeCounter counter;
  const std::string sfen = SFEN_MATSURI;
  for (auto _ : state) benchmark::DoNotOptimize(pos.set_from_sfen(sfen, &st, &counter));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SfenParse);

void BM_SfenWrite(benchmark::State& state) {
  // Index 1 is SFEN_MATSURI, the text BM_SfenParse reads, so both figures concern the same
  // position.
  BenchPosition* bp = positions()[1];
  for (auto _ : state) benchmark::DoNotOptimize(bp->pos.to_sfen());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SfenWrite);

}  // namespace
