// "test": the readiness step, then the self-test named by the next word (board and move
// generator checks, game records, self-play, time plans, books), or the usage text.
#pragma once
#include <sstream>

class Position;

namespace Diag {

void cmd_test(Position& pos, std::istringstream& is);

}  // namespace Diag
