// The on-the-fly book: a binary search over the byte offsets of the sorted book file, one
// position line read per halving, then the move lines of the position found.
#include <algorithm>

#include "board/position.h"
#include "book/book_db.h"
#include "usi/strings.h"

namespace {

// Narrower ranges are not halved again.
constexpr int64_t narrowest_range = 40;

bool is_position_line(const std::string& line) {
  return line.size() > 4 && line.compare(0, 4, "sfen") == 0;
}

}  // namespace

int BookDb::open_on_the_fly(const std::string& path) {
  // Every halving seeks: a small buffer reads little beyond the one line it needs.
  fly_file.rdbuf()->pubsetbuf(fly_buffer, sizeof fly_buffer);
  if (Book::is_regular_file(path)) fly_file.open(path, std::ios::binary);
  if (!fly_file.is_open()) {
    Book::locked_line("info string Error! : can't read file : " + path);
    return 1;
  }
  on_the_fly  = true;
  loaded_path = path;
  return 0;
}

std::string BookDb::key_at_offset(int64_t offset) {
  // A read that met the end of the file leaves the stream failed: every seek starts afresh.
  fly_file.clear();
  fly_file.seekg(std::max<int64_t>(offset - 2, 0));
  std::string line;
  if (offset != 0 && !std::getline(fly_file, line)) return "";
  while (std::getline(fly_file, line)) {
    line = USI::trim_trailing_space(line);
    if (!is_position_line(line)) continue;
    // A last line without a line end leaves the stream at its end, where tellg fails.
    fly_next = fly_file.eof() ? fly_size : int64_t(fly_file.tellg());
    return Book::book_key(line.substr(std::min<std::size_t>(5, line.size())));
  }
  return "";
}

bool BookDb::seek_on_the_fly(const std::string& wanted) {
  fly_file.clear();
  fly_file.seekg(0, std::ios::end);
  fly_size = int64_t(fly_file.tellg());
  if (fly_size < 0) return false;

  int64_t low = 0, high = fly_size;
  for (;;) {
    const int64_t mid   = (low + high) / 2;
    const std::string k = key_at_offset(mid);
    if (k.empty() || wanted < k) {
      if (low + narrowest_range > mid) break;
      high = mid;
    } else if (wanted == k) {
      return true;
    } else {
      low = fly_next;
      if (low + narrowest_range > high) break;
    }
  }
  // Position lines closer together than the narrowest range are read in turn.
  for (std::string k = key_at_offset(low); !k.empty() && !(wanted < k); k = key_at_offset(fly_next))
    if (k == wanted) return true;
  return false;
}

SharedBookEntries BookDb::read_on_the_fly(const Position& pos) {
  auto list = std::make_shared<BookEntries>();
  fly_file.clear();
  fly_file.seekg(fly_next);
  for (std::string line; std::getline(fly_file, line);) {
    line = USI::trim_trailing_space(line);
    if (line.empty() || Book::is_comment_line(line)) continue;
    if (line.compare(0, 5, "sfen ") == 0) break;
    BookEntry e = Book::parse_move_line(line);
    e.move      = Book::widen_move(pos, e.move);
    Book::add_or_merge_entry(*list, e);
  }
  Book::finish_entries(*list);
  return list;
}
