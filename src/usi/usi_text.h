// USI texts of moves (and, later, scores and info lines).
#pragma once

#include <string>

#include "board/types.h"

namespace USI {

// "7g7f", "8h2b+", "P*5e"; special moves "none", "null", "resign", "win".
std::string move_text(Move m);

}  // namespace USI
