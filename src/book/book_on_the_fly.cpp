// The on-the-fly book: a binary search over the byte offsets of the sorted book file, one
// position line read per halving, then the move lines of the position found. A probe reads a
// bounded amount whatever the file holds: a line longer than the line cap is passed over by
// looking at a few small windows of it, not read.
#include <algorithm>
#include <cstring>

#include "board/position.h"
#include "book/book_db.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/text_file.h"

namespace {

// Narrower ranges are not halved again.
constexpr int64_t narrowest_range = 40;
// The windows that find the end of an over-long line.
constexpr int64_t window_chars = 4096;

bool is_position_line(const std::string& line) {
  return line.size() > 4 && line.compare(0, 4, "sfen") == 0;
}

}  // namespace

int BookDb::open_on_the_fly(const std::string& path) {
  // Every halving seeks: a buffer of one page reads little beyond the one line it needs.
  fly_file.rdbuf()->pubsetbuf(fly_buffer, sizeof fly_buffer);
  if (!USI::refuse_irregular_file(path)) fly_file.open(path, std::ios::binary);
  if (!fly_file.is_open()) {
    write_line("info string Error! : can't read file : " + path);
    return 1;
  }
  on_the_fly  = true;
  loaded_path = path;
  return 0;
}

// The line reader leaves the stream without a failure state; the seeks and windows use its
// buffer directly.
void BookDb::fly_seek(int64_t offset) { fly_file.rdbuf()->pubseekpos(offset, std::ios::in); }

int64_t BookDb::fly_tell() {
  return int64_t(fly_file.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
}

int64_t BookDb::line_end_in_window(int64_t at) {
  if (at >= fly_size) return fly_size;
  char window[window_chars];
  fly_seek(at);
  const int64_t got = fly_file.rdbuf()->sgetn(window, window_chars);
  const void* end   = got > 0 ? std::memchr(window, '\n', std::size_t(got)) : nullptr;
  if (end) return at + (static_cast<const char*>(end) - window);
  return at + got >= fly_size ? fly_size : -1;
}

bool BookDb::skip_over_long_line() {
  // Windows at doubling distances until one holds a line end, then halving the distance back
  // to the last window without one: the line end found is the first after the read's
  // position, unless the stretch between the windows holds line ends that none of them saw.
  int64_t inside = fly_tell();
  int64_t end    = line_end_in_window(inside);
  if (end < 0) {
    int64_t beyond = inside;
    for (int64_t step = window_chars;; step *= 2) {
      beyond = inside + step;
      end    = line_end_in_window(beyond);
      if (end >= 0) break;
      inside = beyond;
    }
    while (beyond - inside > window_chars) {
      const int64_t mid   = inside + (beyond - inside) / 2;
      const int64_t found = line_end_in_window(mid);
      if (found >= 0) {
        beyond = mid;
        end    = found;
      } else {
        inside = mid;
      }
    }
  }
  if (end >= fly_size) return false;
  fly_seek(end + 1);
  return true;
}

bool BookDb::next_fly_line(std::string& line) {
  for (;;) {
    switch (USI::read_capped_line(fly_file, line)) {
      case USI::LineRead::line:
        return true;
      case USI::LineRead::end_of_file:
        return false;
      case USI::LineRead::over_long:
        if (!skip_over_long_line()) return false;
    }
  }
}

std::string BookDb::key_at_offset(int64_t offset) {
  fly_seek(std::max<int64_t>(offset - 2, 0));
  if (offset != 0 && !next_fly_line(fly_line)) return "";
  while (next_fly_line(fly_line)) {
    const std::string line = USI::trim_trailing_space(fly_line);
    if (!is_position_line(line)) continue;
    fly_next = fly_tell();
    return Book::book_key(line.substr(std::min<std::size_t>(5, line.size())));
  }
  return "";
}

bool BookDb::seek_on_the_fly(const std::string& wanted) {
  fly_size = int64_t(fly_file.rdbuf()->pubseekoff(0, std::ios::end, std::ios::in));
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
  fly_seek(fly_next);
  while (next_fly_line(fly_line)) {
    const std::string line = USI::trim_trailing_space(fly_line);
    if (line.empty() || Book::is_comment_line(line)) continue;
    if (line.compare(0, 5, "sfen ") == 0) break;
    BookEntry e = Book::parse_move_line(line);
    e.move      = Book::widen_move(pos, e.move);
    Book::add_or_merge_entry(*list, e);
  }
  Book::finish_entries(*list);
  return list;
}
