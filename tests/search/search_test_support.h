// Shared helpers of the search tests: moves by their USI text, and history tables on the heap.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../board/board_test_support.h"
#include "board/movegen.h"
#include "search/history.h"

// The legal move (all rules) with this USI text; fails the test when there is none.
inline Move usi_move(const Position& pos, const std::string& text) {
  MoveList list;
  list.last = MoveGen::generate_legal_all(pos, list.moves);
  for (const ScoredMove& sm : list)
    if (move_to_usi(sm.move) == text) return sm.move;
  ADD_FAILURE() << "no legal move " << text << " in " << pos.to_sfen();
  return move_none;
}

// One thread's worth of zeroed tables, the follow-up sentinel filled with -1.
struct TestHistories {
  QuietMoveHistory quiet{};
  CaptureMoveHistory capture{};
  FollowUpHistory follow_up[4]{};
  const FollowUpHistory* followups[4] = {&follow_up[0], &follow_up[1], &follow_up[2],
                                         &follow_up[3]};

  static std::unique_ptr<TestHistories> make() { return std::make_unique<TestHistories>(); }
};
