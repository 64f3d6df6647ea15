/*
 * Drives the global thread pool through resizing, clearing, launches and limit checks, and
 * inspects the state left behind. A launch takes over the state history that set_position made and
 * waits for the main thread, after which the tests read the threads' results. The limit tests
 * start no search: they set the globals by hand and call the main thread's check directly.
 * Threads, TT, Time and Search::Limits are shared by the tests, so a test sets what it depends on.
 */
#include "search/thread.h"

#include <gtest/gtest.h>

#include <string>

#include "../board/board_test_support.h"
#include "../support/engine_options.h"
#include "board/movegen.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "usi/options.h"

namespace {

// A pool of `n` threads and a loop position on its own history, as the command
// loop has.
class PoolThreaded : public ::testing::Test {
 protected:
  void SetUp() override {
    init_board_once();
    define_options_once();
    Threads.resize(3);
  }
  void TearDown() override { Threads.resize(0); }

  // pos points into the deque made here. A non-null states gives the next launch a new history;
  // with null the pool keeps the one it has.
  void set_position(const std::string& sfen) {
    states = std::make_unique<std::deque<PositionState>>(1);
    ASSERT_TRUE(pos.set_from_sfen(sfen, &states->back(), Threads.main()));
  }
  // A silent search that ends at once, so that the answer can be read off the
  // threads.
  void launch(SearchLimits limits = {}) {
    limits.silent = true;
    Threads.launch_search(pos, states, limits, false);
    Threads.main()->wait_until_idle();
  }

  Position pos;
  StateList states;
};

TEST_F(PoolThreaded, ResizeRebuildsHelpersAndKeepsTheMainThread) {
  MainThread* main = Threads.main();
  for (size_t n : {1, 4, 4, 2}) {
    Threads.resize(n);
    ASSERT_EQ(Threads.threads.size(), n);
    EXPECT_EQ(Threads.main(), main);  // the loop position's thread stays valid
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(Threads.threads[i]->index, i);
  }
  // Size zero drops the main thread too, so main must not be used from here on.
  Threads.resize(0);
  EXPECT_TRUE(Threads.threads.empty());
}

// Dirties a helper as well as the main thread, so a clear that missed the helpers would show. The
// follow-up entries read under [0][0] must hold -1, not 0.
TEST_F(PoolThreaded, ClearTablesZeroesHistoriesAndFillsTheSentinel) {
  WorkerThread* th                 = Threads.threads[2];
  th->quiet_history[5][1]          = 77;
  th->follow_up[3][4][5][6]        = 9;
  Threads.main()->last_time_factor = 3.0;
  Threads.clear_tables();
  EXPECT_EQ(th->quiet_history[5][1], 0);
  EXPECT_EQ(th->follow_up[3][4][5][6], 0);
  EXPECT_EQ(th->follow_up[0][0][31][80], -1);
  EXPECT_EQ(th->follow_up[0][0][0][0], -1);
  EXPECT_EQ(Threads.main()->last_time_factor, 1.0);
  EXPECT_EQ(Threads.main()->previous_score, value_infinite);
}

TEST_F(PoolThreaded, LaunchGivesEveryThreadTheCandidatesAndRootPosition) {
  set_position(SFEN_HIRATE);
  launch();
  EXPECT_FALSE(states);  // the pool took the history over
  ASSERT_TRUE(Threads.game_states);
  for (WorkerThread* th : Threads.threads) {
    EXPECT_EQ(th->root_moves.size(), 30u);
    EXPECT_EQ(th->root_position.to_sfen(), pos.to_sfen());
    EXPECT_EQ(th->root_position.thread(), th);
    EXPECT_EQ(th->root_position.state(), &Threads.game_states->back());
  }
  // Without a fresh "position" the next launch reuses the history.
  PositionState* kept = &Threads.game_states->back();
  // states is null now; the same address afterwards shows that the history was neither replaced
  // nor extended.
  launch();
  EXPECT_EQ(&Threads.game_states->back(), kept);
}

TEST_F(PoolThreaded, SearchmovesFilterTheCandidates) {
  set_position(SFEN_HIRATE);
  MoveList legal;
  legal.last = MoveGen::generate_legal(pos, legal.moves);
  SearchLimits limits;
  // 12345 matches no legal move here, so two of the three requests remain.
  limits.searchmoves = {legal.moves[3].move, legal.moves[7].move, 12345};
  launch(limits);
  ASSERT_EQ(Threads.main()->root_moves.size(), 2u);
  EXPECT_EQ(Threads.main()->root_moves[0].pv[0], legal.moves[3].move);
  EXPECT_EQ(Threads.main()->root_moves[1].pv[0], legal.moves[7].move);

  limits.searchmoves = {12345};
  launch(limits);
  // No candidate left: the root driver answers "resign".
  ASSERT_EQ(Threads.main()->root_moves.size(), 1u);
  EXPECT_EQ(Threads.main()->root_moves[0].pv[0], move_resign);
}

TEST_F(PoolThreaded, GoBeforeAnyResizeFindsAZeroedTable) {
  TT.resize(0);
  set_position(SFEN_HIRATE);
  // No candidate: the launch sizes the table, and no search writes into it.
  SearchLimits limits;
  limits.searchmoves = {12345};
  launch(limits);
  // Each unit of Hash gives 32768 clusters: a value of 8 would give 262144.
  EXPECT_EQ(TT.cluster_count, uint64_t(int64_t(Options["Hash"])) * 32768);
  bool found;
  TT.probe(pos.key(), found);
  EXPECT_FALSE(found);
}

// The counter reloads with nodes / 1024, capped at 1024, or with 1024 when there is no node limit:
// 200000 gives 195, 500 gives 0. INT64_MAX / 1024 is 2^53 - 1, whose low 32 bits read as -1, so
// the cap must come before narrowing to int32_t.
TEST_F(PoolThreaded, LimitCheckCounterFollowsTheNodeLimit) {
  MainThread* main = Threads.main();
  struct Case {
    int64_t nodes;
    int32_t counter_after;
  };
  for (const Case c : {Case{0, 1024}, Case{500, 0}, Case{10'000'000, 1024}, Case{200'000, 195},
                       Case{INT64_MAX, 1024}}) {
    Search::Limits       = {};
    Search::Limits.nodes = c.nodes;
    main->check_counter  = 1;
    main->check_limits();
    EXPECT_EQ(main->check_counter, c.counter_after) << c.nodes;
  }
}

// A maximum of 0 is a budget already spent, yet pondering, an unfinished depth 1, or a depth or
// node limit keeps it from stopping the search. In the last row 200 of 1000 nodes are done and
// maximum is 0, and the search runs on. A node limit that is reached stops it even before depth 1
// is finished.
TEST_F(PoolThreaded, LimitCheckStopsOnlyAtItsLimits) {
  MainThread* main = Threads.main();
  struct Case {
    const char* name;
    bool ponder;
    int32_t completed_depth;
    int32_t depth;
    // A 0 in movetime, stop_time or nodes_limit means not set.
    int64_t movetime, maximum, stop_time, nodes_limit;
    uint64_t nodes;
    bool stops;
  };
  // Each check runs 50 ms after ponderhit.
  const Case cases[] = {
      {"past the maximum", false, 1, 0, 0, 0, 0, 0, 0, true},
      {"no budget, depth 1 unfinished", false, 0, 0, 0, 0, 0, 0, 0, false},
      {"pondering", true, 1, 0, 0, 0, 0, 0, 0, false},
      {"a depth limit replaces the plan", false, 1, 9, 0, 0, 0, 0, 0, false},
      {"movetime reached", false, 1, 9, 10, 0, 0, 0, 0, true},
      {"movetime ahead", false, 1, 9, 100000, 0, 0, 0, 0, false},
      {"stop time passed", false, 1, 0, 0, 100000, 10, 0, 0, true},
      {"within budget", false, 1, 0, 0, 100000, 0, 0, 0, false},
      {"node limit reached", false, 0, 0, 0, 0, 0, 100, 200, true},
      {"node limit ahead", false, 1, 0, 0, 0, 0, 1000, 200, false},
  };
  for (const Case& c : cases) {
    Search::Limits          = {};
    Search::Limits.depth    = c.depth;
    Search::Limits.movetime = c.movetime;
    Search::Limits.nodes    = c.nodes_limit;
    Time.ponderhit          = now_ms() - 50;
    Time.maximum            = c.maximum;
    Time.stop_time          = c.stop_time;
    // A row that stops leaves this flag set, so it is cleared for the next one.
    Threads.stop            = false;
    main->ponder            = c.ponder;
    main->completed_depth   = c.completed_depth;
    main->nodes             = c.nodes;
    // At 0 the call does the full check instead of counting down.
    main->check_counter     = 0;
    main->check_limits();
    EXPECT_EQ(Threads.stop.load(), c.stops) << c.name;
  }
  main->ponder = false;
}

}  // namespace
