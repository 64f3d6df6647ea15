// The checks that every makebook sub-command runs on its words and files before it writes
// anything. Each prints its error line and answers false when the input is unusable.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

class BookDb;

namespace Book {

// "Error! : " and the text, line end and flush.
void makebook_error(const std::string& text);

// The next word as a number of that type; name is the option word for the message.
bool read_int32(std::istream& is, const std::string& name, int32_t& value);
bool read_uint64(std::istream& is, const std::string& name, uint64_t& value);

// Every name is given: "Error! book name is empty." otherwise.
bool names_given(std::initializer_list<std::string> names);
bool input_readable(const std::string& path);
// The output is not the same file as the input, whatever the spelling.
bool output_distinct(const std::string& output, const std::string& input);
// A loaded source with no position is taken for an unreadable one.
bool holds_positions(const BookDb& book, const std::string& path);

// While "IgnoreBookPly" is on the keys of a loaded book lost their move numbers: each gets
// back the smallest one the files gave it, so that a rewritten book keeps them.
void restore_move_numbers(BookDb& book, const std::vector<std::string>& paths);

}  // namespace Book
