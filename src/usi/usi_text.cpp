#include "usi/usi_text.h"

#include <sstream>

namespace USI {

namespace {
void write_square(std::string& out, Square sq) {
  // Arithmetic rather than the 82-entry tables: any 7-bit field prints safely.
  out += char('1' + sq / 9);
  out += char('a' + sq % 9);
}
}  // namespace

std::string move_text(Move m) {
  const Square to = move_to(m);
  if (m == Move(to) * 129) {
    switch (m) {
      case move_none:
        return "none";
      case move_null:
        return "null";
      case move_resign:
        return "resign";
      case move_win:
        return "win";
      default:
        return "";
    }
  }
  std::string out;
  if (is_drop(m)) {
    std::ostringstream letter;
    write_piece(letter, move_dropped_type(m));
    out = letter.str() + "*";
    write_square(out, to);
    return out;
  }
  write_square(out, move_from(m));
  write_square(out, to);
  if (is_promotion(m)) out += '+';
  return out;
}

}  // namespace USI
