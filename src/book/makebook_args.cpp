/*
 * Reads option numbers and checks names, files and loaded books for the makebook sub-commands,
 * printing an error and answering false on what they can't use. restore_move_numbers has a
 * different place, between loading and saving: it rereads the source files to put move numbers
 * back on the keys.
 */
#include "book/makebook_args.h"

#include <limits>
#include <sstream>

#include "book/book_db.h"
#include "book/makebook_files.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

namespace Book {

namespace {

template <class T>
bool read_number(std::istream& is, const std::string& name, T& value) {
  std::string word;
  is >> word;
  std::istringstream in(word);
  // Read into a local first, so that value keeps its default on failure.
  T v{};
  // Unsigned extraction would wrap a minus sign around.
  const bool negative_unsigned = !std::numeric_limits<T>::is_signed && word.find('-') == 0;
  // The whole word must be the number: "24" passes, while "24x" leaves text unread. A missing word
  // or a number too large for the type fails the extraction.
  if (!(in >> v) || !in.eof() || negative_unsigned) {
    makebook_error("illegal value for " + name + " = " + word);
    return false;
  }
  value = v;
  return true;
}

}  // namespace

void makebook_error(const std::string& text) { write_line("Error! : " + text); }

bool read_int32(std::istream& is, const std::string& name, int32_t& value) {
  return read_number(is, name, value);
}

bool read_uint64(std::istream& is, const std::string& name, uint64_t& value) {
  return read_number(is, name, value);
}

// A word missing from the command leaves its string empty, which is what this detects.
bool names_given(std::initializer_list<std::string> names) {
  for (const std::string& name : names)
    if (name.empty()) {
      write_line("Error! book name is empty.");
      return false;
    }
  return true;
}

bool input_readable(const std::string& path) {
  if (is_readable_file(path)) return true;
  makebook_error("can't read file : " + path);
  return false;
}

bool output_distinct(const std::string& output, const std::string& input) {
  if (!same_file(output, input)) return true;
  makebook_error(output + " is the same file as " + input);
  return false;
}

bool holds_positions(const BookDb& book, const std::string& path) {
  if (!book.positions.empty()) return true;
  makebook_error("no position in " + path);
  return false;
}

void restore_move_numbers(BookDb& book, const std::vector<std::string>& paths) {
  if (!int64_t(Options["IgnoreBookPly"])) return;
  std::unordered_map<std::string, int> first_number;
  for (const std::string& path : paths) {
    std::vector<std::string> lines;
    USI::read_all_lines(path, lines);
    for (const std::string& line : lines) {
      if (line.compare(0, 5, "sfen ") != 0) continue;
      const std::string sfen = line.substr(5);
      const int number       = move_number_of(sfen);
      // The trimmed text has to match the book's key for the lookup below. Numbers 12, 8 and 10
      // for one position leave 8.
      const auto found = first_number.emplace(USI::trim_trailing_space_and_digits(sfen), number);
      if (!found.second && number < found.first->second) found.first->second = number;
    }
  }
  // A map's keys can't be changed in place, so the lists go into a new map. A key found in none of
  // the files stays as it is.
  decltype(book.positions) renamed;
  for (auto& [key, list] : book.positions) {
    const auto found = first_number.find(key);
    renamed[found == first_number.end() ? key : key + " " + std::to_string(found->second)] = list;
  }
  book.positions.swap(renamed);
}

}  // namespace Book
