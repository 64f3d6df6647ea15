/*
 * Checks see_at_least, which tells whether the exchange a move starts nets at least a threshold,
 * on one table of small shogi positions. The first test compares each row's answer with the
 * expected one. The second sweeps thresholds over every move generated in the same positions, so a
 * new row feeds both tests.
 */
#include "search/see.h"

#include <gtest/gtest.h>

#include "search_test_support.h"

namespace {

// Neighbouring rows often differ by one piece or one threshold step, so a failure points at the
// rule concerned. The pawn taking the rook on 5e nets 1800 once the gold on 5d retakes it: 1800
// passes, 1801 does not.
struct SeeCase {
  const char* name;
  const char* sfen;
  const char* move;
  // The comparison is inclusive: an even result passes at 0, and a free pawn passes at 180 but not
  // at 181.
  Value threshold;
  bool expected;
};

// Kings sit in far corners unless the case needs them; boards are written rank a first.
const SeeCase see_cases[] = {
    {"quiet move to a safe square", SFEN_HIRATE, "7g7f", 0, true},
    {"quiet move gains nothing", SFEN_HIRATE, "7g7f", 1, false},
    {"pawn takes a defended rook", "8k/9/9/4g4/4r4/4P4/9/9/K8 b - 1", "5f5e", 0, true},
    {"pawn takes a rook, threshold the whole gain", "8k/9/9/4g4/4r4/4P4/9/9/K8 b - 1", "5f5e", 1800,
     true},
    {"pawn takes a rook, threshold above the gain", "8k/9/9/4g4/4r4/4P4/9/9/K8 b - 1", "5f5e", 1801,
     false},
    {"rook takes a pawn defended by a gold", "8k/9/9/4g4/4p4/9/9/4R4/K8 b - 1", "5h5e", 0, false},
    {"rook takes a free pawn, threshold its value", "8k/9/9/9/4p4/9/9/4R4/K8 b - 1", "5h5e", 180,
     true},
    {"rook takes a free pawn, threshold above", "8k/9/9/9/4p4/9/9/4R4/K8 b - 1", "5h5e", 181,
     false},
    {"white rook takes a pawn defended by a gold", "k8/9/4r4/9/4P4/4G4/9/9/8K w - 1", "5c5e", 0,
     false},
    {"king may not recapture a supported rook", "8k/7p1/6G2/9/9/9/9/7R1/K8 b - 1", "2h2b+", 0,
     true},
    {"king recaptures an unsupported rook", "8k/7p1/9/9/9/9/9/7R1/K8 b - 1", "2h2b+", 0, false},
    {"lance uncovered behind the rook recaptures last", "8k/4l4/4r4/9/4p4/5S3/4R4/9/K8 b - 1",
     "4f5e", 0, false},
    {"without the lance the rook exchange wins", "8k/9/4r4/9/4p4/5S3/4R4/9/K8 b - 1", "4f5e", 0,
     true},
    {"pinned gold may not recapture", "5k3/9/9/5g3/4p4/3S5/9/5R3/K8 b - 1", "6f5e", 0, true},
    {"unpinned gold recaptures", "5k3/9/9/5g3/4p4/3S5/9/9/K8 b - 1", "6f5e", 0, false},
    {"drop into an attacked square", "8k/9/9/4p4/9/9/9/9/K8 b G 1", "G*5e", 0, false},
    {"drop into a safe square", "8k/9/9/4p4/9/9/9/9/K8 b G 1", "G*5f", 0, true},
    {"king takes a free pawn, threshold its value", "8k/9/9/9/9/9/9/1p7/K8 b - 1", "9i8h", 180,
     true},
    {"king takes a free pawn, threshold above", "8k/9/9/9/9/9/9/1p7/K8 b - 1", "9i8h", 181, false},
    {"far lance covers the destination", "4l3k/9/9/9/5G3/9/9/9/K8 b - 1", "4e5e", 0, false},
    {"lance behind the destination does not", "8k/9/9/9/5G3/9/9/4l4/K8 b - 1", "4e5e", 0, true},
    {"far bishop covers the destination", "k7b/9/9/9/5G3/9/9/9/K8 b - 1", "4e5e", 0, false},
    {"blocked bishop does not", "k7b/9/6P2/9/5G3/9/9/9/K8 b - 1", "4e5e", 0, true},
    {"rook covers the destination through the origin", "4r3k/9/4G4/9/9/9/9/9/K8 b - 1", "5c5d", 0,
     false},
    {"horse recaptures with its one step", "8k/9/9/9/4p+b3/9/9/4R4/K8 b - 1", "5h5e", 0, false},
    {"bishop uncovered behind the gold recaptures last", "8k/9/6b2/5g3/4p4/3SG4/9/9/K8 b - 1",
     "6f5e", 0, false},
    {"without the bishop the exchange wins", "8k/9/9/5g3/4p4/3SG4/9/9/K8 b - 1", "6f5e", 0, true},
};

TEST(SeeTest, HandBuiltExchanges) {
  for (const SeeCase& c : see_cases) {
    TestPosition tp(c.sfen);
    const Move m = checked_usi_move(tp.pos, c.move);
    EXPECT_EQ(see_at_least(tp.pos, m, c.threshold), c.expected) << c.name;
  }
}

// The quiescence search does not test a capture for losing once it is known to gain: a move
// that keeps at least some threshold keeps at least every lower one.
TEST(SeeTest, KeepingMoreMeansKeepingLess) {
  for (const SeeCase& c : see_cases) {
    TestPosition tp(c.sfen);
    for (Move m : brute_force_pseudo_legal_moves(tp.pos)) {
      // Reset to true for each move, since the lowest threshold has no predecessor to agree with.
      bool kept_less = true;
      // Steps of one meet the exact switching point, and the range reaches past every threshold in
      // the table.
      for (Value t = -2500; t <= 2500; ++t) {
        const bool kept = see_at_least(tp.pos, m, t);
        // Fails on a true that follows a false; a single switch from true to false is allowed. The
        // assertion ends the whole test at the first such move.
        ASSERT_FALSE(kept && !kept_less) << c.name << " " << move_to_usi(m) << " " << t;
        kept_less = kept;
      }
    }
  }
}

}  // namespace
