/*
 * Checks the file type before opening and reads lines with bounded storage. The reader takes
 * characters straight from the stream buffer, so the stream's state flags play no part in finding
 * the end.
 */
#include "usi/text_file.h"

#include <sys/stat.h>

#include "usi/output_lock.h"
#include "usi/strings.h"

namespace USI {

bool is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool refuse_irregular_file(const std::string& path) {
  struct stat st;
  // A path that stat cannot examine is not reported here; the reader then tries to open it and
  // is_open() shows the result.
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
  write_line("info string skipped " + path + ": not a regular file");
  return true;
}

TextFileReader::TextFileReader(const std::string& path) : path_(path) {
  if (!refuse_irregular_file(path)) in_.open(path);
}

bool TextFileReader::read_line(std::string& line) {
  std::streambuf* buf = in_.rdbuf();
  for (;;) {
    line.clear();
    bool too_long = false;
    int c;
    // Excess characters are consumed without being stored, so the next pass starts at the
    // following line.
    while ((c = buf->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
      if (line.size() < MAX_FILE_LINE_CHARS)
        line.push_back(char(c));
      else
        too_long = true;
    }
    const bool at_end = c == std::char_traits<char>::eof();
    if (!too_long) {
      // As getline: the end of the file after nothing read is no line.
      const bool read_nothing = at_end && line.empty();
      line                    = trim_trailing_space(line);
      return !read_nothing;
    }
    write_line("info string skipped a line of more than " + std::to_string(MAX_FILE_LINE_CHARS) +
               " characters in " + path_);
    if (at_end) return false;
  }
}

}  // namespace USI
