// Every file the engine reads by a name it is given (settings, commands, books, game records,
// position lists). Only regular files are opened: a FIFO would block the open for ever and a
// device can feed one endless line. Lines are capped in length, so that no file can make
// memory grow without bound.
#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace USI {

constexpr std::size_t MAX_FILE_LINE_CHARS = std::size_t(1) << 20;

// True when something that is not a regular file stands at `path`; it is then reported
// with an "info string" line naming it. Checking does not block, whatever stands there.
bool refuse_irregular_file(const std::string& path);

enum class LineRead { line, end_of_file, over_long };

// Reads up to the next line end (dropped) into `line`. A line longer than MAX_FILE_LINE_CHARS
// stops the read after that many characters with over_long, the rest of the line unread;
// end_of_file when the file ended before any character.
LineRead read_capped_line(std::istream& in, std::string& line);

class TextFileReader {
 public:
  // Opens the file only when it is a regular file; a missing file is no error.
  explicit TextFileReader(const std::string& path);
  bool is_open() const { return in_.is_open(); }
  // The next line, trimmed as `read_trimmed_line` trims; false at the end of the file. A
  // line longer than MAX_FILE_LINE_CHARS is skipped, with a line saying so.
  bool read_line(std::string& line);
  // The number of the line last read, counted from 1, skipped lines included.
  uint64_t line_number() const { return line_number_; }

 private:
  std::string path_;
  std::ifstream in_;
  uint64_t line_number_ = 0;
};

}  // namespace USI
