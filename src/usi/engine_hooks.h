// The command whose subsystem this engine does not build: "makebook" (opening books). The
// command loop accepts it; it does nothing.
#pragma once
#include <sstream>

class Position;

namespace Hooks {

// Gets the loop position and the rest of its line.
void cmd_makebook(Position& pos, std::istringstream& is);

}  // namespace Hooks
