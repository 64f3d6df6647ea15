// The detector against the independent judge on many generated positions:
// every reported mate must be real, and the call must leave the position as it was.
#include <gtest/gtest.h>

#include <cstdio>

#include "../board/board_test_support.h"
#include "mate/mate_check.h"
#include "mate_positions.h"

namespace {

struct Tally {
  int positions = 0, with_mate = 0, found = 0, false_mates = 0;
  int found_by_kind[2][2] = {};  // [attacker][drop]
};

void run_differential(uint64_t seed, int crowd, int wanted, Tally& t) {
  init_board_once();
  mate_test::MatePositionGenerator gen(seed, crowd);
  for (int done = 0; done < wanted;) {
    const std::string sfen = mate_test::to_sfen(gen.next());
    Position pos;
    PositionState st;
    // Positions the reader refuses (the defender left in check) are skipped,
    // and so are those with the attacker in check: the searches never ask then.
    if (!pos.set_from_sfen(sfen, &st, nullptr) || pos.in_check()) continue;
    ++done;
    ++t.positions;
    const std::string before = pos.to_sfen();
    const HashKey key        = pos.key();
    const Move16 m           = pos.mate_in_one();
    ASSERT_EQ(pos.key(), key) << sfen;
    ASSERT_EQ(pos.to_sfen(), before) << sfen;
    const bool real = Mate::has_mate_in_one(pos);
    t.with_mate += real;
    if (!m) continue;
    const Move full = pos.move_from_move16(m);
    EXPECT_FALSE(is_drop(m) && move_dropped_type(m) == PAWN) << sfen;
    if (!Mate::is_mating_move(pos, m)) {
      if (++t.false_mates <= 20)
        ADD_FAILURE() << "false mate " << move_to_usi(full) << " in " << sfen;
      continue;
    }
    ++t.found;
    ++t.found_by_kind[pos.side_to_move()][is_drop(m)];
  }
}

}  // namespace

// Three crowding levels around the king, 30000 positions each; half of them
// have White to move.
TEST(MateDifferential, GeneratedPositionsGetNoFalseMate) {
  Tally t;
  for (int crowd = 0; crowd < 3; ++crowd) run_differential(20261221 + crowd, crowd, 30000, t);
  EXPECT_EQ(t.false_mates, 0);
  std::printf(
      "[ mate1    ] %d positions, %d with a mate in one, %d found (%.1f%%); "
      "black drops %d, black moves %d, white drops %d, white moves %d\n",
      t.positions, t.with_mate, t.found, t.with_mate ? 100.0 * t.found / t.with_mate : 0.0,
      t.found_by_kind[Black][1], t.found_by_kind[Black][0], t.found_by_kind[White][1],
      t.found_by_kind[White][0]);
}
