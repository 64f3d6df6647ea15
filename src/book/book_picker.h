// The root book choice: owns the book that the book options name, reloads it at readiness,
// and when a search starts shows the root position's candidates, filters them by the options
// and draws one at random. `Search::book_picker` is the one instance.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "board/types.h"
#include "book/book_db.h"
#include "usi/options.h"

class MainThread;
class Position;
struct SearchLimits;

class BookPicker {
 public:
  BookPicker();

  // The 14 book options, listed between the general and the search options.
  static void init_options(UsiOptionMap& options);
  // Loads the book that "BookDir", "BookFile" and "BookOnTheFly" name, unless it is in place.
  void reload_book();
  // True when a book move was chosen and placed first among the main thread's root moves.
  bool probe_root(MainThread& th, const SearchLimits& limits);
  // Draws a book move for pos under the options; pv_mode (the shown continuations) skips the
  // ignore rate and the filters and keeps only the best-valued candidates.
  bool choose(Position& pos, bool silent, Move& best, Move& ponder, bool pv_mode);
  // The book moves that follow m in an "info pv" line, each after a blank.
  std::string pv_text(Position& pos, Move m, int depth);

  BookDb book;

 private:
  uint64_t draw();
  // The option filters of a root choice; false when none is left.
  bool filter(const Position& pos, BookEntries& moves, bool silent);
  // A candidate drawn with a chance of count / total, uniformly when all counts are 0.
  std::size_t draw_by_count(const BookEntries& moves);

  std::mutex draw_mutex;
  XorshiftRandom random;
};

namespace Search {

extern BookPicker book_picker;
std::string book_file_path();

}  // namespace Search
