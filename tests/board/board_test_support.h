// Shared set-up of the board tests: effect tables and keys once per process,
// and a position holder that owns its state records.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/position.h"

inline void init_board_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    init_bitboard_tables();
    Position::init_hash_keys();
  });
}

// A position with room for a line of moves; each played move gets its own record.
struct TestPosition {
  Position pos;
  NodeCounter counter;
  std::vector<PositionState> states = std::vector<PositionState>(256);
  int ply                           = 0;

  explicit TestPosition(const std::string& sfen = SFEN_HIRATE) {
    init_board_once();
    std::string error;
    const bool ok = pos.set_from_sfen(sfen, &states[0], &counter, &error);
    EXPECT_TRUE(ok) << error;
  }
  void play(Move m) {
    const bool check = pos.move_gives_check(m);
    pos.make_move(m, &states[++ply], check);
  }
  void undo(Move m) {
    pos.unmake_move(m);
    --ply;
  }
};
