// The USI command loop: commands from the command line first, then standard input line by
// line (end of input means "quit"), each dispatched on its first word on this thread.
#pragma once
#include <deque>
#include <sstream>
#include <string>

namespace USI {

// The commands of the command line: "file" and a path give the lines of that file;
// otherwise the arguments, a "," argument ending each command.
std::deque<std::string> command_queue(int argc, const char* const argv[]);

void command_loop(int argc, const char* const argv[]);

// A first word that is no command: set the option of that name to the next word.
void option_shortcut(const std::string& word, std::istringstream& is);

}  // namespace USI
