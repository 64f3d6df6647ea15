#include "usi/text_file.h"

#include <sys/stat.h>

#include "usi/output_lock.h"
#include "usi/strings.h"

namespace USI {

bool refuse_irregular_file(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
  write_line("info string skipped " + path + ": not a regular file");
  return true;
}

TextFileReader::TextFileReader(const std::string& path) : path_(path) {
  if (!refuse_irregular_file(path)) in_.open(path);
}

LineRead read_capped_line(std::streambuf& in, std::string& line) {
  line.clear();
  constexpr int eof = std::char_traits<char>::eof();
  for (int c; (c = in.sbumpc()) != '\n';) {
    if (c == eof) return line.empty() ? LineRead::end_of_file : LineRead::line;
    if (line.size() == MAX_FILE_LINE_CHARS) return LineRead::over_long;
    line.push_back(char(c));
  }
  return LineRead::line;
}

bool TextFileReader::read_line(std::string& line) {
  std::streambuf& in = *in_.rdbuf();
  for (;;) {
    const LineRead read = read_capped_line(in, line);
    if (read != LineRead::over_long) {
      line = trim_trailing_space(line);
      return read == LineRead::line;
    }
    // Read sequentially anyway, so the rest is passed over rather than kept.
    int c;
    while ((c = in.sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
    }
    write_line("info string skipped a line of more than " + std::to_string(MAX_FILE_LINE_CHARS) +
               " characters in " + path_);
    if (c != '\n') return false;
  }
}

}  // namespace USI
