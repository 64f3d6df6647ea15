// Writing a book text file: positions in byte order of their normal SFEN text, one move-number
// variant each, moves in book order.
#include <iostream>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book/book_db.h"
#include "book/makebook_files.h"
#include "search/thread.h"
#include "usi/strings.h"

namespace {

// A move field that names a move at all: on-board squares, a real drop, a piece that moves.
bool names_a_move(uint32_t m) {
  const Square to = move_to(m);
  if (to >= SQUARE_NB) return false;
  if (is_drop(m))
    return !is_promotion(m) && move_dropped_type(m) >= PAWN && move_dropped_type(m) <= GOLD;
  return move_from(m) < SQUARE_NB && move_from(m) != to;
}

// One dot per 1000 positions, a line end every 80000.
void progress_mark(uint64_t counter) {
  if (counter % 1000 != 0) return;
  if (counter % 80000 == 0) std::cout << '\n';
  std::cout << '.';
}

// The entries worth writing: those that name a move, with a ponder that names one or none.
BookEntries writable_entries(BookEntries& list) {
  Book::stable_sort_entries(list);
  BookEntries kept;
  for (BookEntry e : list) {
    if (!names_a_move(e.move)) continue;
    if (!names_a_move(e.ponder)) e.ponder = move_none;
    kept.push_back(e);
  }
  return kept;
}

void write_entries(std::ostream& out, const BookEntries& entries) {
  for (const BookEntry& e : entries)
    out << move_to_usi(e.move) << ' ' << move_to_usi(e.ponder) << ' ' << e.value << ' ' << e.depth
        << ' ' << e.count << '\n';
}

}  // namespace

int BookDb::save_file(const std::string& path) {
  Book::SafeFileWriter file(path);
  std::cout << '\n' << "write " << path << std::flush;
  std::ostream& out = file.stream();
  out << "#QUORVANTA-DB2016 1.00\n";

  // First pass: every key in its normal form. Keys that normalise alike are one position, and
  // a key that is no position is left out rather than filed under another.
  uint64_t counter = 0;
  std::map<std::string, SharedBookEntries> by_sfen;  // byte order of the text
  std::unordered_map<std::string, int> first_ply;    // per text without move number
  std::vector<std::string> refused;
  Position scratch;
  PositionState st{};
  for (const auto& [key, list] : positions) {
    if (!list || list->empty()) continue;
    progress_mark(counter++);
    if (!scratch.set_from_sfen(key, &st, Threads.main())) {
      refused.push_back(key);
      continue;
    }
    const std::string sfen     = scratch.to_sfen();
    const std::string ply_less = USI::trim_trailing_space_and_digits(sfen);
    const int ply              = USI::to_int_or_default(sfen.substr(ply_less.size()), 0);
    const auto seen            = first_ply.emplace(ply_less, ply);
    if (!seen.second && ply < seen.first->second) seen.first->second = ply;

    SharedBookEntries& held = by_sfen[sfen];
    if (!held) {
      held = list;
    } else {
      auto merged = std::make_shared<BookEntries>(*held);
      for (const BookEntry& e : *list) Book::add_or_merge_entry(*merged, e);
      held = std::move(merged);
    }
  }

  if (!refused.empty()) std::cout << '\n';
  for (const std::string& key : refused)
    std::cout << "Error! : illegal sfen in book : " << key << std::endl;

  // Second pass: the first move-number variant of each position.
  for (auto& [sfen, list] : by_sfen) {
    progress_mark(counter++);
    const std::string ply_less = USI::trim_trailing_space_and_digits(sfen);
    if (USI::to_int_or_default(sfen.substr(ply_less.size()), 0) != first_ply[ply_less]) continue;
    const BookEntries entries = writable_entries(*list);
    if (entries.empty()) continue;
    out << "sfen " << sfen << '\n';
    write_entries(out, entries);
  }

  std::cout << '\n';
  if (!file.commit()) {
    Book::report_write_failure(path);
    return 1;
  }
  std::cout << "done!" << std::endl;
  return 0;
}
