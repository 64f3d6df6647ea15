// The text files the engine reads settings and commands from ("engine_options.txt",
// "engine_name.txt", the command file of "file X"). Only regular files are opened: a FIFO
// would block the open for ever and a device can feed one endless line. Lines are capped
// in length, so that no file can make memory grow without bound.
#pragma once
#include <cstddef>
#include <fstream>
#include <string>

namespace USI {

constexpr std::size_t MAX_FILE_LINE_CHARS = std::size_t(1) << 20;

// True when `path` names a regular file (a missing one is none). Checking does not block.
bool is_regular_file(const std::string& path);

// True when something that is not a regular file stands at `path`; it is then reported
// with an "info string" line naming it. Checking does not block, whatever stands there.
bool refuse_irregular_file(const std::string& path);

class TextFileReader {
 public:
  // Opens the file only when it is a regular file; a missing file is no error.
  explicit TextFileReader(const std::string& path);
  bool is_open() const { return in_.is_open(); }
  // The next line, trimmed as `read_trimmed_line` trims; false at the end of the file. A
  // line longer than MAX_FILE_LINE_CHARS is skipped, with a line saying so.
  bool read_line(std::string& line);

 private:
  std::string path_;
  std::ifstream in_;
};

}  // namespace USI
