// The USI commands that prepare a search: readiness, "setoption" and "getoption".
#pragma once
#include <sstream>
#include <string>

namespace USI {

// The readiness step: table resize, search clear, stop flag cleared.
void ready_engine();
void cmd_isready();
void cmd_setoption(std::istringstream& is);
void cmd_getoption(std::istringstream& is);
// Commands on the loop position, accepted and idle until the board lands.
bool is_board_command(const std::string& word);

}  // namespace USI
