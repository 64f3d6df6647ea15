// Writing a book text file: positions in byte order of their normal SFEN text, one move-number
// variant each, moves in book order.
#include <algorithm>
#include <utility>
#include <vector>

#include "book/book_db.h"
#include "book/makebook_files.h"
#include "search/thread.h"
#include "usi/output_lock.h"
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
  if (counter % 80000 == 0) write_text("\n");
  write_text(".");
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

// A key in normal form: the SFEN text of its position, with where its move number starts.
struct NormalKey {
  std::string sfen;
  std::size_t ply_at;  // length of the text without move number
  int ply;
  SharedBookEntries list;

  static NormalKey of(std::string sfen, const SharedBookEntries& list) {
    const std::size_t ply_at = USI::trim_trailing_space_and_digits(sfen).size();
    const int ply            = Book::move_number_of(sfen);
    return {std::move(sfen), ply_at, ply, list};
  }
  bool same_position(const NormalKey& o) const {
    return ply_at == o.ply_at && sfen.compare(0, ply_at, o.sfen, 0, ply_at) == 0;
  }
};

}  // namespace

int BookDb::save_file(const std::string& path) {
  Book::SafeFileWriter file(path);
  write_text("\nwrite " + path);
  std::ostream& out = file.stream();
  out << "#QUORVANTA-DB2016 1.00\n";

  // First pass: every key in its normal form; a key that is no position is left out rather
  // than filed under another.
  uint64_t counter = 0;
  std::vector<NormalKey> keys;
  keys.reserve(positions.size());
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
    keys.push_back(NormalKey::of(scratch.to_sfen(), list));
  }
  if (!refused.empty()) write_text("\n");
  for (const std::string& key : refused) write_line("Error! : illegal sfen in book : " + key);

  // Second pass, in byte order: the variants of a position lie next to each other, and only
  // those with its first move number are written. Keys that normalise alike are one list.
  std::sort(keys.begin(), keys.end(),
            [](const NormalKey& a, const NormalKey& b) { return a.sfen < b.sfen; });
  for (std::size_t begin = 0; begin < keys.size();) {
    std::size_t end = begin + 1;
    int first       = keys[begin].ply;
    for (; end < keys.size() && keys[end].same_position(keys[begin]); ++end)
      first = std::min(first, keys[end].ply);
    for (std::size_t k = begin; k < end; ++k) {
      progress_mark(counter++);
      if (keys[k].ply != first) continue;
      SharedBookEntries list = keys[k].list;
      for (; k + 1 < end && keys[k + 1].sfen == keys[k].sfen; ++k) {
        progress_mark(counter++);
        list = std::make_shared<BookEntries>(*list);
        for (const BookEntry& e : *keys[k + 1].list) Book::add_or_merge_entry(*list, e);
      }
      const BookEntries entries = writable_entries(*list);
      if (entries.empty()) continue;
      out << "sfen " << keys[k].sfen << '\n';
      write_entries(out, entries);
    }
    begin = end;
  }

  write_text("\n");
  if (!file.commit()) {
    Book::report_write_failure(path);
    return 1;
  }
  write_line("done!");
  return 0;
}
