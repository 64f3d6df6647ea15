/*
 * Checks board code against slower or fixed references and prints the verdicts. test_unit runs its
 * three checks on one position and state list, while test_hand compares two ways of ranking hands
 * and prints only the pairs on which they disagree.
 */
#include "diagnostics/test_commands.h"
#include "search/thread.h"
#include "usi/commands.h"
#include "usi/output_lock.h"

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
    // Adding one before the mask selects the codes whose low three bits are 5 or 6: 13 + 1 = 14
    // and 14 & 6 = 6, while 7 + 1 = 8 gives 0. The lance falls outside that pattern and is tested
    // by itself.
    const bool quick = type == LANCE || ((code + 1) & 6) == 6;
    if (listed != quick) return false;
  }
  return true;
}

bool start_key_matches(Position& pos, StateList& states) {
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

// The plain definition that hand_dominates is measured against; equal hands count as holding every
// type.
bool holds_every_type(Hand a, Hand b) {
  for (PieceType t = PAWN; t <= GOLD; ++t)
    if (hand_count(a, t) < hand_count(b, t)) return false;
  return true;
}

}  // namespace

void test_unit(Position& pos) {
  write_line("UnitTest start");
  write_text("> various function ");
  const bool forms_ok = long_range_forms_agree();
  write_line(verdict(forms_ok));

  write_text("> hash key check ");
  StateList states;
  const bool key_ok = start_key_matches(pos, states);
  write_line(verdict(key_ok));

  write_text("> random player 100000 ");
  const bool player_ok = random_player(pos, states, 100000);
  write_line(verdict(player_ok));

  // Each result was stored first, so a failed check does not keep the later ones from running.
  write_line(text_of("UnitTest end : ", forms_ok && key_ok && player_ok ? "success" : "failed"));
}

void test_hand() {
  write_line("Test Hand start : is_superior()");
  // Seven hand types, each absent or present once, make 128 hands, and every ordered pair is
  // compared.
  for (int a = 0; a < 128; ++a)
    for (int b = 0; b < 128; ++b) {
      const Hand ha = hand_of_bits(a), hb = hand_of_bits(b);
      if (holds_every_type(ha, hb) == hand_dominates(ha, hb)) continue;
      std::ostringstream os;
      write_hand(os << "error ", ha) << " & ";
      write_hand(os, hb);
      write_line(os.str());
    }
  write_line("Test Hand end.");
}

void test_cm(int32_t depth) {
  write_line(text_of("Cooperation Mate test , depth = ", depth));
  write_line("this engine has no cooperation mate search: nothing is searched");
  write_line("finished.");
}

}  // namespace Diag
