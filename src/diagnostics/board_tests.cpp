#include <iostream>

#include "diagnostics/test_commands.h"
#include "search/thread.h"
#include "usi/commands.h"

namespace Diag {

namespace {

// What "key" prints at the start position.
constexpr HashKey START_POSITION_KEY = 0xed019431e97df2a8ULL;

const char* verdict(bool ok) { return ok ? "..success" : "..failed"; }

// The quick form of the long-range piece test against the list of the types.
bool long_range_forms_agree() {
  for (int code = 0; code < 32; ++code) {
    const int type = code & 15;
    const bool listed =
        type == LANCE || type == BISHOP || type == ROOK || type == HORSE || type == DRAGON;
    const bool quick = type == LANCE || ((code + 1) & 6) == 6;
    if (listed != quick) return false;
  }
  return true;
}

bool start_key_matches(Position& pos) {
  StateList states;
  USI::reset_to_start(pos, states);
  return pos.state()->board_key + pos.state()->hand_key == START_POSITION_KEY;
}

// Bit k of bits puts one piece of hand type k + 1 into the hand.
Hand hand_of_bits(int bits) {
  Hand h = 0;
  for (PieceType t = PAWN; t <= GOLD; ++t)
    if (bits & (1 << (t - 1))) h += hand_unit[t];
  return h;
}

bool holds_every_type(Hand a, Hand b) {
  for (PieceType t = PAWN; t <= GOLD; ++t)
    if (hand_count(a, t) < hand_count(b, t)) return false;
  return true;
}

}  // namespace

void test_unit(Position& pos) {
  std::cout << "UnitTest start" << std::endl;
  std::cout << "> various function ";
  const bool forms_ok = long_range_forms_agree();
  std::cout << verdict(forms_ok) << std::endl;

  std::cout << "> hash key check ";
  const bool key_ok = start_key_matches(pos);
  std::cout << verdict(key_ok) << std::endl;

  std::cout << "> random player 100000 ";
  const bool player_ok = random_player(pos, 100000);
  std::cout << verdict(player_ok) << std::endl;

  std::cout << "UnitTest end : " << (forms_ok && key_ok && player_ok ? "success" : "failed")
            << std::endl;
}

void test_hand() {
  std::cout << "Test Hand start : is_superior()" << std::endl;
  for (int a = 0; a < 128; ++a)
    for (int b = 0; b < 128; ++b) {
      const Hand ha = hand_of_bits(a), hb = hand_of_bits(b);
      if (holds_every_type(ha, hb) == hand_dominates(ha, hb)) continue;
      write_hand(std::cout << "error ", ha) << " & ";
      write_hand(std::cout, hb) << std::endl;
    }
  std::cout << "Test Hand end." << std::endl;
}

void test_cm(int32_t depth) {
  std::cout << "Cooperation Mate test , depth = " << depth << std::endl;
  std::cout << "this engine has no cooperation mate search: nothing is searched" << std::endl;
  std::cout << "finished." << std::endl;
}

}  // namespace Diag
