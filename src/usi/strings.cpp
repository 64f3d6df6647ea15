/*
 * Small text helpers: trimming, number parsing, path joining, line reading and splitting at
 * blanks. The two number parsers treat bad input differently: to_int_or_default always yields a
 * usable int, while parse_int64 reports failure and leaves the target alone.
 */
#include "usi/strings.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "usi/text_file.h"

namespace USI {

namespace {
bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string trim_trailing_space(const std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && is_trailing_space(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string trim_trailing_space_and_digits(const std::string& text) {
  std::size_t end = text.size();
  // The cast keeps std::isdigit defined for negative char values. Blanks and digits are removed in
  // any mix, so "b - 12 " becomes "b -".
  while (end > 0 && (is_trailing_space(text[end - 1]) ||
                     std::isdigit(static_cast<unsigned char>(text[end - 1]))))
    --end;
  return text.substr(0, end);
}

int to_int_or_default(const std::string& text, int default_value) {
  std::istringstream in(text);
  in >> std::ws;
  // Skipping whitespace reached the end, so the text was empty or blank.
  if (in.eof()) return default_value;
  long long value = 0;
  in >> value;
  // A failure with 0 means no number was found, as in "abc". An overflow also fails but leaves a
  // nonzero limit, which the clamps below handle.
  if (in.fail() && value == 0) return 0;
  // Extraction saturates to the long long range and reports that as a failure.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool parse_int64(const std::string& text, int64_t& value) {
  const char* begin = text.c_str();
  char* end         = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would reject
  // a good number.
  errno             = 0;
  long long v       = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE) return false;
  value = v;
  return true;
}

std::string path_combine(const std::string& folder, const std::string& file) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + file;
  return folder + "/" + file;
}

bool differs_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return true;
  return false;
}

void sleep_ms(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool read_trimmed_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  line = trim_trailing_space(line);
  return true;
}

int read_all_lines(const std::string& path, std::vector<std::string>& lines) {
  TextFileReader in(path);
  if (!in.is_open()) return 1;
  for (std::string line; in.read_line(line);)
    if (!line.empty()) lines.push_back(line);
  return 0;
}

std::string LineScanner::peek_text() {
  if (!pending_.empty()) return pending_;
  std::size_t blank = line_.find(' ', position_);
  if (blank == std::string::npos) blank = line_.size();
  pending_  = line_.substr(position_, blank - position_);
  // Steps over one blank only: "a  b" gives "a", an empty token and "b". A single blank at the end
  // of the line adds no further token.
  position_ = static_cast<uint32_t>(blank < line_.size() ? blank + 1 : blank);
  return pending_;
}

std::string LineScanner::get_text() {
  std::string token = peek_text();
  pending_.clear();
  return token;
}

std::vector<std::string> split_at_spaces(const std::string& text) {
  std::vector<std::string> tokens;
  LineScanner scanner(text);
  while (scanner.has_more()) tokens.push_back(scanner.get_text());
  return tokens;
}

}  // namespace USI
