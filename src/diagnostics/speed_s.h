// "s": times the move generator on the loop position (evasions when in check, else the
// non-evasions), then prints the board, the generated moves and the generations per second.
#pragma once

class Position;

namespace Diag {

void cmd_s(const Position& pos);

}  // namespace Diag
