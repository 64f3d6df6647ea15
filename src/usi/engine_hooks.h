// The commands whose subsystems this engine does not build: the diagnostics "bench", "test"
// and "s". The command loop accepts them; each does nothing.
#pragma once
#include <sstream>

class Position;

namespace Hooks {

// Each gets the loop position and the rest of its line.
void cmd_bench(Position& pos, std::istringstream& is);
void cmd_test(Position& pos, std::istringstream& is);
void cmd_s(Position& pos);

}  // namespace Hooks
