// Shared helper of the search tests: one thread's history tables on the heap.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../board/board_test_support.h"
#include "board/movegen.h"
#include "search/history.h"

// One thread's worth of zeroed tables, too large for the test's stack.
struct TestHistories {
  QuietMoveHistory quiet{};
  CaptureMoveHistory capture{};
  FollowUpHistory follow_up[4]{};
  const FollowUpHistory* followups[4] = {&follow_up[0], &follow_up[1], &follow_up[2],
                                         &follow_up[3]};

  static std::unique_ptr<TestHistories> make() { return std::make_unique<TestHistories>(); }
};
