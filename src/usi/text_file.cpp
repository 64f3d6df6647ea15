/*
 * Gathers each line in fixed-size chunks until a line end, the end of the file or the cap, so
 * memory stays bounded whatever the file holds. The reader class turns that three-way result into
 * a plain loop: over-long lines are reported and passed over, but still counted. Stream flags are
 * cleared after each short read, so that the next read starts on a usable stream.
 */
#include "usi/text_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "usi/output_lock.h"
#include "usi/strings.h"

namespace USI {

bool refuse_irregular_file(const std::string& path) {
  struct stat st;
  // A failed stat, as for a missing path, is not a refusal: the open that follows then fails by
  // itself.
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
  write_line("info string skipped " + path + ": not a regular file");
  return true;
}

TextFileReader::TextFileReader(const std::string& path) : path_(path) {
  if (!refuse_irregular_file(path)) in_.open(path);
}

LineRead read_capped_line(std::istream& in, std::string& line) {
  line.clear();
  char chunk[4096];
  for (;;) {
    // Up to the cap: a full chunk then means that a character other than a line end follows.
    const std::size_t room = MAX_FILE_LINE_CHARS - line.size();
    in.getline(chunk, std::streamsize(std::min(sizeof chunk, room + 1)));
    const std::size_t got = std::size_t(in.gcount());
    if (in.eof()) {
      in.clear();
      line.append(chunk, got);
      return line.empty() ? LineRead::end_of_file : LineRead::line;
    }
    // getline sets failbit when the chunk fills before a line end: 256 chunks of 4095 make
    // 1,048,320 characters and leave room for 256 more. A stream whose open failed also passes
    // here once, with got 0, and meets the end of file on the next turn.
    if (in.fail()) {
      in.clear();
      line.append(chunk, got);
      if (line.size() == MAX_FILE_LINE_CHARS) return LineRead::over_long;
      continue;
    }
    // gcount includes the line end, which is not stored: a blank line gives got 1 and appends
    // nothing.
    line.append(chunk, got - 1);
    return LineRead::line;
  }
}

bool TextFileReader::read_line(std::string& line) {
  for (;;) {
    const LineRead read = read_capped_line(in_, line);
    if (read != LineRead::end_of_file) ++line_number_;
    if (read != LineRead::over_long) {
      line = trim_trailing_space(line);
      return read == LineRead::line;
    }
    // Read sequentially anyway, so the rest is passed over rather than kept.
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    write_line("info string skipped a line of more than " + std::to_string(MAX_FILE_LINE_CHARS) +
               " characters in " + path_);
    // The over-long line was the last one and had no line end, so nothing is left to return.
    if (in_.eof()) {
      in_.clear();
      return false;
    }
  }
}

}  // namespace USI
