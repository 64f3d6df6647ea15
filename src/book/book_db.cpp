/*
 * Loads an opening book and answers lookups from it. The file name and mode given to load_file
 * choose the source, and lookup follows them to the map of lists, a search of the open file or the
 * Apery records. Text lines become entries, entries of one move are merged, and a finished list is
 * sorted and given its shares. Stored and looked-up keys both pass through book_key, so they meet
 * only under the same "IgnoreBookPly" value; load_file remembers that value and reloads when it
 * changes.
 */
#include "book/book_db.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "board/position.h"
#include "book/apery_book.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/text_file.h"
#include "usi/usi_text.h"

namespace {

int32_t int32_field(const std::string& text, int32_t default_value) {
  int64_t v = 0;
  // A value outside 32 bits, such as 3000000000, takes the default instead of wrapping.
  if (!USI::parse_int64(text, v) || v < INT32_MIN || v > INT32_MAX) return default_value;
  return int32_t(v);
}

uint64_t count_field(const std::string& text, uint64_t default_value) {
  // strtoull would take "-1" for the largest count.
  if (text.empty() || text[0] < '0' || text[0] > '9') return default_value;
  char* end                  = nullptr;
  // strtoull sets errno only on failure, so an older ERANGE would otherwise be taken for this
  // number's.
  errno                      = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  return errno == ERANGE ? default_value : uint64_t(v);
}

// Builds a fresh list on each call, in file order rather than book order. Without a book or
// records it is empty, not null.
SharedBookEntries apery_entries(const Position& pos) {
  auto list = std::make_shared<BookEntries>();
  if (!Book::apery_book) return list;
  for (const AperyBookRecord& r : Book::apery_book->entries_of(pos)) {
    BookEntry e;
    e.move  = Book::widen_move(pos, Book::apery_move16(r.move));
    e.value = r.score;
    e.depth = 256;
    e.count = r.count;
    Book::add_or_merge_entry(*list, e);
  }
  // Shares of the merged counts, so that a move played in several records keeps its weight.
  uint64_t total = 0;
  for (const BookEntry& e : *list) total = Book::add_counts(total, e.count);
  // With all counts zero, set_shares would give each move 0; four such moves get 0.25 each
  // instead.
  if (total != 0)
    Book::set_shares(*list);
  else
    for (BookEntry& e : *list) e.share = 1.0f / float(list->size());
  return list;
}

}  // namespace

namespace Book {

void stable_sort_entries(BookEntries& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const BookEntry& a, const BookEntry& b) {
    return a.count != b.count ? a.count > b.count : a.value > b.value;
  });
}

void add_or_merge_entry(BookEntries& entries, const BookEntry& entry) {
  for (BookEntry& e : entries)
    if (e.move == entry.move) {
      // Summed before the assignment below overwrites the old count: counts 3 and 2 leave 5, with
      // the second entry's value, depth and ponder in the first one's place.
      const uint64_t count = add_counts(e.count, entry.count);
      e                    = entry;
      e.count              = count;
      return;
    }
  entries.push_back(entry);
}

void set_shares(BookEntries& entries) {
  uint64_t total = 0;
  for (const BookEntry& e : entries) total = add_counts(total, e.count);
  // Counts 3 and 1 give shares 0.75 and 0.25; a zero total leaves each share at 0.
  const float inverse = 1.0f / float(total ? total : 1);
  for (BookEntry& e : entries) e.share = inverse * float(e.count);
}

void finish_entries(BookEntries& entries) {
  stable_sort_entries(entries);
  set_shares(entries);
}

std::string file_name_of_path(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string book_key(const std::string& sfen) {
  return book_key(sfen, int64_t(Options["IgnoreBookPly"]) != 0);
}

std::string book_key(const std::string& sfen, bool ignore_ply) {
  return ignore_ply ? USI::trim_trailing_space_and_digits(sfen) : USI::trim_trailing_space(sfen);
}

int move_number_of(const std::string& sfen) {
  // Reads what trimming would cut off: a text ending in "b - 12" leaves the tail 12, and one
  // without a number leaves nothing, hence 0.
  return USI::to_int_or_default(sfen.substr(USI::trim_trailing_space_and_digits(sfen).size()), 0);
}

uint16_t parse_book_move16(const std::string& text) {
  const Move m = USI::parse_move16(text);
  // A drop keeps its piece type in the origin bits, so only a board move has its origin checked.
  if (move_to(m) >= SQUARE_NB || (!is_drop(m) && move_from(m) >= SQUARE_NB)) return 0;
  return Move16(m);
}

BookEntry parse_move_line(const std::string& line) {
  // Fields split by hand: a string stream per line would cost more than the rest of a load.
  std::string fields[5];
  std::size_t end = 0;
  for (std::string& field : fields) {
    const std::size_t begin = line.find_first_not_of(" \t", end);
    // Missing fields stay empty and take their defaults: "7g7f 3c3d 50" gets value 50, depth 0 and
    // count 1.
    if (begin == std::string::npos) break;
    end   = std::min(line.find_first_of(" \t", begin), line.size());
    field = line.substr(begin, end - begin);
  }
  BookEntry e;
  e.move   = parse_book_move16(fields[0]);
  e.ponder = parse_book_move16(fields[1]);
  e.value  = int32_field(fields[2], 0);
  e.depth  = int32_field(fields[3], 0);
  e.count  = count_field(fields[4], 1);
  return e;
}

uint32_t widen_move(const Position& pos, uint32_t move) {
  // Only the low 16 bits are used, so a move that is already widened can be widened again, as
  // repeated lookups do.
  return Move16(move) ? pos.move_from_move16(Move16(move)) : move_none;
}

bool is_comment_line(const std::string& line) {
  return (!line.empty() && line[0] == '#') || line.compare(0, 2, "//") == 0;
}

}  // namespace Book

void BookDb::clear() {
  loaded_path.clear();
  file_name.clear();
  positions.clear();
  on_the_fly = false;
  // Opening a stream that is still open fails, so the next on-the-fly book needs this close.
  if (fly_file.is_open()) fly_file.close();
}

int BookDb::load_file(const std::string& path, bool fly) {
  const bool ignore = int64_t(Options["IgnoreBookPly"]) != 0;
  // A failed load leaves loaded_path cleared, so asking for the same file again retries it.
  if (path == loaded_path && fly == on_the_fly && ignore == ignore_ply) return 0;
  clear();
  ignore_ply = ignore;

  const std::string name = Book::file_name_of_path(path);
  if (name == "no_book") {
    loaded_path = path;
    file_name   = name;
    return 0;
  }
  if (name == "book.bin") {
    auto book       = std::make_unique<AperyBook>();
    const bool read = book->load(path);
    // Replaced even when the read fails, so that no earlier Apery book goes on answering.
    Book::apery_book.reset(read ? book.release() : nullptr);
    if (!read) return 1;
  } else if (fly) {
    // Sets loaded_path and the mode itself; file_name stays empty, and lookup goes by on_the_fly.
    return open_on_the_fly(path);
  } else if (load_text_book(path) != 0) {
    return 1;
  }
  loaded_path = path;
  file_name   = name;
  write_line("info string read book done.");
  return 0;
}

int BookDb::load_text_book(const std::string& path) {
  write_line("info string read book file : " + path);
  USI::TextFileReader in(path);
  if (!in.is_open()) {
    write_line("info string Error! : can't read file : " + path);
    return 1;
  }
  // Each position's lines are gathered apart and joined to the map once: one hash probe per
  // position instead of one per move line, with the same merges.
  std::string key;
  BookEntries entries;
  // Files the gathered lines under the current key. A key can come back later in the file, as when
  // two move numbers of a position fall together without their ply; its lines then merge into the
  // list already there. A position without move lines adds no key.
  auto finish = [&] {
    if (entries.empty()) return;
    SharedBookEntries& list = positions[key];
    if (!list)
      list = std::make_shared<BookEntries>(std::move(entries));
    else
      for (const BookEntry& e : entries) Book::add_or_merge_entry(*list, e);
    // Gives the vector a known state after the move above.
    entries.clear();
    Book::finish_entries(*list);
  };
  for (std::string line; in.read_line(line);) {
    if (line.empty() || Book::is_comment_line(line)) continue;
    if (line.compare(0, 5, "sfen ") == 0) {
      // Must run before the key changes, or the gathered moves would go to the next position.
      finish();
      key = Book::book_key(line.substr(5), ignore_ply);
    } else if (!key.empty()) {
      Book::add_or_merge_entry(entries, Book::parse_move_line(line));
    }
  }
  // No position line follows the last block, so it is filed here.
  finish();
  return 0;
}

// Leaves order and shares alone; the list needs finishing after the last add.
void BookDb::add_entry(const std::string& key, const BookEntry& entry, bool merge) {
  SharedBookEntries& list = positions[key];
  if (!list) {
    list = std::make_shared<BookEntries>(1, entry);
  } else if (merge) {
    Book::add_or_merge_entry(*list, entry);
  } else if (std::none_of(list->begin(), list->end(),
                          [&](const BookEntry& e) { return e.move == entry.move; })) {
    list->push_back(entry);
  }
}

void BookDb::finish_position(const std::string& key) {
  if (key.empty()) return;
  // Indexing with [] would add a null list for an unknown key.
  const auto found = positions.find(key);
  if (found == positions.end()) return;
  Book::finish_entries(*found->second);
}

SharedBookEntries BookDb::lookup(const Position& pos) {
  if (file_name == "no_book" || !int64_t(Options["OwnBook"])) return nullptr;
  // Comes before the test for an empty map, since an Apery book leaves the map empty.
  if (file_name == "book.bin") return apery_entries(pos);
  if (!on_the_fly && positions.empty()) return nullptr;

  const std::string key = Book::book_key(pos.to_sfen());
  // The search leaves fly_next just after the matching position line, where the read starts.
  if (on_the_fly) return seek_on_the_fly(key) ? read_on_the_fly(pos) : nullptr;
  const auto found = positions.find(key);
  if (found == positions.end()) return nullptr;
  // Written into the stored list itself, so every holder of that list sees the full moves.
  for (BookEntry& e : *found->second) e.move = Book::widen_move(pos, e.move);
  return found->second;
}
