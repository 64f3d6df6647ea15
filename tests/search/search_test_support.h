// Shared helper of the search tests: one thread's history tables on the heap.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../board/board_test_support.h"
#include "../support/engine_options.h"
#include "board/movegen.h"
#include "search/history.h"
#include "search/search_options.h"
#include "search/thread.h"
#include "search/tt.h"

// One thread's worth of zeroed tables, too large for the test's stack.
struct TestHistories {
  QuietMoveHistory quiet{};
  CaptureMoveHistory capture{};
  FollowUpHistory follow_up[4]{};
  const FollowUpHistory* followups[4] = {&follow_up[0], &follow_up[1], &follow_up[2],
                                         &follow_up[3]};

  static std::unique_ptr<TestHistories> make() { return std::make_unique<TestHistories>(); }
};

// A pool of one search thread and a cleared 1 MB table, as "isready" leaves them; the
// fixture's tear-down empties the pool again.
class OneThreadPool : public ::testing::Test {
 protected:
  void SetUp() override {
    init_board_once();
    define_options_once();
    Options["Threads"] = "1";
    Threads.resize(1);
    TT.resize(1);
    Search::clear();
  }
  void TearDown() override { Threads.resize(0); }
};
