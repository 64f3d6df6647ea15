// The USI commands that prepare and start a search: readiness, "position" (and "sfen"),
// "setoption", "getoption" and "go". They run on the command-loop thread on its position
// and its game history.
#pragma once
#include <sstream>

#include "search/thread.h"

namespace USI {

// The readiness step of "isready": table resize, search clear, stop flag cleared.
void ready_engine();
// The even-game start position on a fresh one-record history.
void reset_to_start(Position& pos, StateList& states);

void cmd_isready(Position& pos, StateList& states);
void cmd_position(Position& pos, std::istringstream& is, StateList& states);
void cmd_setoption(std::istringstream& is);
void cmd_getoption(std::istringstream& is);
void cmd_go(Position& pos, std::istringstream& is, StateList& states);

// The limits of "go": option-derived fields, then the words of the line; sets ponder when
// the word "ponder" is given.
SearchLimits parse_go(const Position& pos, std::istringstream& is, bool& ponder);

}  // namespace USI
