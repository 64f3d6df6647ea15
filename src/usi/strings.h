// String and file helpers shared by the command loop, the option file and the name file:
// trims, the blank-separated token scanner, number parsing, paths and whole-file reading.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace USI {

// Removes trailing blanks, tabs, carriage returns and line feeds.
std::string trim_trailing_space(const std::string& text);
// Also removes trailing decimal digits: an SFEN text without its move number.
std::string trim_trailing_space_and_digits(const std::string& text);

// The leading decimal number of the text, clamped to the int range; an empty or blank text
// gives the default, a text without a leading number gives 0.
int to_int_or_default(const std::string& text, int default_value);
// Reads a decimal int64 (leading whitespace and a sign allowed, trailing characters ignored);
// false when there is no number or it lies outside the int64 range.
bool parse_int64(const std::string& text, int64_t& value);

// folder + "/" + file, without doubling a separator the folder already ends with.
std::string path_combine(const std::string& folder, const std::string& file);
bool differs_ignoring_case(const std::string& a, const std::string& b);
void sleep_ms(int ms);

// Reads one line and trims it; false when the read failed (end of input).
bool read_trimmed_line(std::istream& in, std::string& line);
// Appends the non-empty trimmed lines of the file; 0 when read, 1 when it cannot be opened
// (or is no regular file, see text_file.h).
int read_all_lines(const std::string& path, std::vector<std::string>& lines);

// Tokens end at each single blank, so two blanks in a row give an empty token.
class LineScanner {
 public:
  explicit LineScanner(std::string line) : line_(std::move(line)) {}
  std::string peek_text();
  std::string get_text();
  bool has_more() const { return !pending_.empty() || position_ < line_.size(); }

 private:
  std::string line_;
  uint32_t position_ = 0;
  std::string pending_;
};

std::vector<std::string> split_at_spaces(const std::string& text);

}  // namespace USI
