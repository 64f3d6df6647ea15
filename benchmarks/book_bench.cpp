// The text book at 100,000 positions: loading it into memory, and a lookup in memory and on
// the fly (one binary search of the file per probe). The book comes from random games from
// the start position, three move lines per position, and is written once into the working
// folder as "book_bench_100k.db".
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "bench_support.h"
#include "board/movegen.h"
#include "book/book_db.h"

namespace {

constexpr std::size_t book_positions = 100000;
const char book_path[]               = "book_bench_100k.db";

// The positions of the book, each with a record to stand on.
struct BookPosition {
  Position pos;
  PositionState st;
};

std::map<std::string, std::string> random_game_book() {
  std::map<std::string, std::string> book;
  std::mt19937_64 rng(2024);
  while (book.size() < book_positions) {
    std::deque<PositionState> states(1);
    Position pos;
    pos.set_from_sfen(SFEN_HIRATE, &states.back(), nullptr);
    for (int ply = 0; ply < 120 && book.size() < book_positions; ++ply) {
      MoveList legal;
      legal.last = MoveGen::generate_legal(pos, legal.moves);
      if (legal.size() == 0) break;
      std::string& lines = book[pos.to_sfen()];
      if (lines.empty())
        for (int k = 0; k < 3; ++k)
          lines += move_to_usi(legal.moves[rng() % legal.size()].move) + " none " +
                   std::to_string(int(rng() % 400) - 200) + " 20 " + std::to_string(rng() % 50) +
                   "\n";
      const Move m = legal.moves[rng() % legal.size()].move;
      states.emplace_back();
      pos.make_move(m, &states.back(), pos.move_gives_check(m));
    }
  }
  return book;
}

// The sfen texts of the book, written to its file on the first call.
const std::vector<std::string>& book_sfens() {
  static std::vector<std::string> sfens;
  if (!sfens.empty()) return sfens;
  init_board_once();
  define_options_once();
  const std::map<std::string, std::string> book = random_game_book();
  std::ofstream out(book_path);
  out << "#QUORVANTA-DB2016 1.00\n";
  for (const auto& [sfen, lines] : book) {
    out << "sfen " << sfen << "\n" << lines;
    sfens.push_back(sfen);
  }
  return sfens;
}

void run_lookups(benchmark::State& state, bool on_the_fly) {
  const std::vector<std::string>& sfens = book_sfens();
  std::deque<BookPosition> probes(1000);
  std::mt19937_64 rng(9);
  for (BookPosition& p : probes) p.pos.set_from_sfen(sfens[rng() % sfens.size()], &p.st, nullptr);
  BookDb db;
  NullBuffer null;
  std::streambuf* console = std::cout.rdbuf(&null);
  db.load_file(book_path, on_the_fly);
  std::cout.rdbuf(console);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db.lookup(probes[i++ % probes.size()].pos));
}

void BM_BookLoadInMemory100k(benchmark::State& state) {
  book_sfens();
  NullBuffer null;
  std::streambuf* console = std::cout.rdbuf(&null);
  for (auto _ : state) {
    BookDb db;
    db.load_file(book_path, false);
    benchmark::DoNotOptimize(db.positions.size());
  }
  std::cout.rdbuf(console);
}
BENCHMARK(BM_BookLoadInMemory100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BookLookupInMemory100k(benchmark::State& state) { run_lookups(state, false); }
BENCHMARK(BM_BookLookupInMemory100k)->Unit(benchmark::kMicrosecond);

void BM_BookLookupOnTheFly100k(benchmark::State& state) { run_lookups(state, true); }
BENCHMARK(BM_BookLookupOnTheFly100k)->Unit(benchmark::kMicrosecond);

}  // namespace
