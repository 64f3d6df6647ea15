// Writes the Apery books that apery_import.sh converts: random games from the start position
// with a record for every position played through (the move played, count 1, a random
// score), or one random line that never comes back to a position.
// Usage: apery_book_gen games GAMES PLIES SEED OUT
//        apery_book_gen line PLIES SEED OUT
#include <fstream>
#include <iostream>
#include <string>

#include "../tests/book/apery_fixture.h"
#include "../tests/book/game_line.h"
#include "bench_support.h"

namespace {

struct BookWriter {
  const AperyKeyRule keys;
  std::ofstream out;
  uint64_t records = 0;
  XorshiftRandom scores{7};

  explicit BookWriter(const std::string& path) : out(path, std::ios::binary) {}
  void add(const Position& pos, Move m) {
    const int32_t score = int32_t(scores.next() % 601) - 300;
    out << apery_record_bytes({{keys.key(pos), apery_move(m), 1, score}});
    ++records;
  }
};

void write_games(BookWriter& book, long games, int plies, uint64_t seed) {
  XorshiftRandom random(seed);
  for (long g = 0; g < games; ++g) {
    Line line;
    for (int ply = 0; ply < plies; ++ply) {
      MoveList legal;
      legal.last = MoveGen::generate_legal(line.pos, legal.begin());
      if (legal.size() == 0) break;
      const Move m = legal.moves[random.next() % uint64_t(legal.size())].move;
      book.add(line.pos, m);
      line.play(m);
    }
  }
}

bool write_line(BookWriter& book, int plies, uint64_t seed) {
  Line line;
  if (!random_line(line, plies, seed)) return false;
  Line replay;
  for (Move m : line.moves) {
    book.add(replay.pos, m);
    replay.play(m);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string kind = argc > 1 ? argv[1] : "";
  if (!(kind == "games" && argc == 6) && !(kind == "line" && argc == 5)) {
    std::cerr << "usage: apery_book_gen games GAMES PLIES SEED OUT | line PLIES SEED OUT\n";
    return 2;
  }
  init_board_once();
  BookWriter book(argv[argc - 1]);
  bool written = true;
  if (kind == "games")
    write_games(book, std::stol(argv[2]), std::stoi(argv[3]), std::stoull(argv[4]));
  else
    written = write_line(book, std::stoi(argv[2]), std::stoull(argv[3]));
  book.out.close();
  if (!written || !book.out) {
    std::cerr << "apery_book_gen: no book written to " << argv[argc - 1] << "\n";
    return 1;
  }
  std::cout << book.records << " records in " << argv[argc - 1] << "\n";
  return 0;
}
