// The opening book store: position texts mapped to their candidate moves. It holds a text
// book in memory, or searches the sorted file on disk per lookup, or consults an Apery
// "book.bin"; "no_book" is the empty book. The root book choice owns one; the book commands
// make their own.
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Position;

// One candidate move of a position. `move` holds a Move16 as read from a file; a lookup
// widens it to the full move. `ponder` always stays a Move16. 0 means no move.
struct BookEntry {
  uint32_t move   = 0;
  uint32_t ponder = 0;
  int32_t value   = 0;
  int32_t depth   = 0;
  uint64_t count  = 1;
  float share     = 0;
};

using BookEntries = std::vector<BookEntry>;
// A position's list is shared: the map, the lists that lookups return and the book commands
// may hold the same one.
using SharedBookEntries = std::shared_ptr<BookEntries>;

namespace Book {

// Book order: count descending, then value descending, otherwise as they were.
void stable_sort_entries(BookEntries& entries);
// An entry of the same move takes the new fields and the summed count; else it is appended.
void add_or_merge_entry(BookEntries& entries, const BookEntry& entry);
// Sets every share to count / total (total 0 counts as 1), in single precision.
void set_shares(BookEntries& entries);
// Book order and shares, as every list of a finished position has them.
void finish_entries(BookEntries& entries);
// The text after the last '/' or '\\'.
std::string file_name_of_path(const std::string& path);
// The SFEN text without trailing blanks, and without its move number while "IgnoreBookPly"
// is on.
std::string book_key(const std::string& sfen);
std::string book_key(const std::string& sfen, bool ignore_ply);
// The move number at the end of an SFEN text; 0 when it has none.
int move_number_of(const std::string& sfen);
// A move or ponder field: 0 for "none", "resign" and any text that names no square or piece.
uint16_t parse_book_move16(const std::string& text);
// One move line: move, ponder, value, depth, count; unreadable fields take their defaults.
BookEntry parse_move_line(const std::string& line);
// The full move of a stored one at pos; a stored 0 stays 0 (widened it would name the piece
// on square 0).
uint32_t widen_move(const Position& pos, uint32_t move);
bool is_comment_line(const std::string& line);
// Counts saturate: a book's sums never wrap around.
inline uint64_t add_counts(uint64_t a, uint64_t b) { return a + b < a ? UINT64_MAX : a + b; }

}  // namespace Book

class BookDb {
 public:
  BookDb()                         = default;
  BookDb(const BookDb&)            = delete;
  BookDb& operator=(const BookDb&) = delete;

  // 0 when the book is in place, 1 when the file could not be read (the store is then empty).
  // Loading the same path with the same mode and "IgnoreBookPly" again does nothing.
  int load_file(const std::string& path, bool on_the_fly);
  // With merge set, an entry of the same move absorbs the new one; else the new one is
  // dropped. The key is used as given.
  void add_entry(const std::string& key, const BookEntry& entry, bool merge);
  // Sorts the key's list into book order and sets its shares.
  void finish_position(const std::string& key);
  // The candidates of the position with their full moves, or null. In memory this is the
  // store's own list; otherwise a fresh one.
  SharedBookEntries lookup(const Position& pos);
  // On the fly: the book key of the first position line that starts at or after about
  // `offset`, empty when none; the stream then stands after that line.
  std::string key_at_offset(int64_t offset);

  // Built with the makebook command: writes the book text file, positions in byte order.
  int save_file(const std::string& path);
  // Built with the makebook command: adds the positions of an Apery book.
  int import_apery(const std::string& path);

  std::unordered_map<std::string, SharedBookEntries> positions;
  bool on_the_fly = false;
  bool ignore_ply = false;
  std::ifstream fly_file;
  std::string loaded_path;
  std::string file_name;

 private:
  void clear();
  int load_text_book(const std::string& path);
  int open_on_the_fly(const std::string& path);
  bool seek_on_the_fly(const std::string& wanted);
  SharedBookEntries read_on_the_fly(const Position& pos);
  void fly_seek(int64_t offset);
  int64_t fly_tell();
  // The offset of the first line end in the few thousand characters from `at`: the file's
  // size when the file ends there first, -1 when they hold none.
  int64_t line_end_in_window(int64_t at);
  // Passes over the rest of the line the read stands in; false when the file ends first.
  bool skip_over_long_line();
  // The next line, over-long ones passed over; false at the end of the file.
  bool next_fly_line(std::string& line);

  char fly_buffer[4096];
  // Kept between the probes, so that a long line costs no fresh allocation each time.
  std::string fly_line;
  int64_t fly_size = 0;
  int64_t fly_next = 0;  // the offset after the line key_at_offset returned
};
