// The "makebook" command: builds and maintains book text files. from_sfen makes a book of
// game lines, merge joins two books, sort rewrites one in normal form, convert_from_apery
// turns an Apery book into one, and the tree sub-commands score a book or list the lines
// that leave it. No sub-command leaves a file damaged: every write goes through a temporary
// file, and bad input stops a sub-command before it writes.
#pragma once
#include <sstream>
#include <string>

class Position;

namespace Book {

// The command loop's entry, with the words after "makebook". pos is the working position;
// it rests on records of the command's own, so the caller sets it again afterwards.
void cmd_makebook(Position& pos, std::istringstream& is);
// Prints "> makebook " and the line, then runs the command on it.
void run_makebook_line(Position& pos, const std::string& line);

// The sub-commands behind the dispatcher.
void makebook_from_sfen(Position& pos, std::istringstream& is);
void makebook_merge(std::istringstream& is);
void makebook_sort(std::istringstream& is);
void makebook_convert_from_apery(std::istringstream& is);
// True when the word names a tree sub-command, which then runs to its end.
bool makebook_tree_command(Position& pos, std::istringstream& is, const std::string& word);

}  // namespace Book
