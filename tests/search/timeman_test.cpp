/*
 * Checks the budgets in milliseconds that Time.plan works out from the clocks in SearchLimits, the
 * game ply and the engine options. Options and Time are shared by the whole test process, so a
 * test that plans first calls apply to set the options it depends on. It then calls plan and reads
 * the result from the fields of Time.
 */
#include "search/timeman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "../support/engine_options.h"
#include "search/limits.h"
#include "usi/options.h"

namespace {

struct Settings {
  // With these defaults the least time is 2000 - 120 = 1880, and 1120 comes off the clock: 60000 -
  // 1120 = 58880 remains.
  int64_t network_delay = 120, network_delay2 = 1120, minimum_thinking_time = 2000;
  int64_t slow_mover = 100;
  bool ponder        = false;
};

void apply(const Settings& s) {
  define_options_once();
  Options["NetworkDelay"]        = std::to_string(s.network_delay);
  Options["NetworkDelay2"]       = std::to_string(s.network_delay2);
  Options["MinimumThinkingTime"] = std::to_string(s.minimum_thinking_time);
  Options["SlowMover"]           = std::to_string(s.slow_mover);
  Options["USI_Ponder"]          = std::string(s.ponder ? "true" : "false");
}

constexpr int64_t BIG = std::numeric_limits<int64_t>::max();

TEST(TimePlan, MatchesHandComputedBudgets) {
  struct Case {
    const char* name;
    Settings settings;
    int64_t time, inc, byoyomi;
    int game_ply;
    int64_t minimum, optimum, maximum, remaining;
  };
  Settings ponder;
  ponder.ponder = true;
  Settings slow;
  slow.slow_mover    = 50;
  // The increment raises the optimum but not the remaining time. Slow mover 50 turns 2617 into
  // 1308. The quarter for pondering is not held down by the maximum: 1880 + 470 = 2350 stands
  // beside a maximum of 1880. Byoyomi counts as time left: 5000 + 10000 - 1120 = 13880.
  const Case cases[] = {
      {"sudden death, no extra time", {}, 60000, 0, 0, 1, 1880, 1880, 1880, 58880},
      {"increment", {}, 60000, 1000, 0, 1, 1880, 2617, 5880, 58880},
      {"slow mover halves the optimum", slow, 60000, 1000, 0, 1, 1880, 1308, 5880, 58880},
      {"pondering adds a quarter", ponder, 60000, 0, 0, 1, 1880, 2350, 1880, 58880},
      {"byoyomi beyond the main time", {}, 5000, 0, 10000, 1, 13880, 13880, 13880, 13880},
      {"last move before the draw limit", {}, 60000, 0, 0, 99999, 58880, 58880, 58880, 58880},
      {"nothing left: 100 ms", {}, 0, 0, 0, 1, 100, 100, 100, 100},
      {"huge clocks saturate",
       {},
       BIG,
       0,
       BIG,
       1,
       1880,
       115292150460685565,
       2147485880,
       BIG - 1120},
  };
  for (const Case& c : cases) {
    apply(c.settings);
    SearchLimits limits;
    limits.time[White]    = c.time;
    limits.inc[White]     = c.inc;
    limits.byoyomi[White] = c.byoyomi;
    Time.plan(limits, White, c.game_ply);
    EXPECT_EQ(Time.minimum, c.minimum) << c.name;
    EXPECT_EQ(Time.optimum, c.optimum) << c.name;
    EXPECT_EQ(Time.maximum, c.maximum) << c.name;
    EXPECT_EQ(Time.remaining, c.remaining) << c.name;
    EXPECT_EQ(Time.stop_time, 0) << c.name;
  }
}

TEST(TimePlan, TooSmallDrawLimitKeepsThePreviousTimes) {
  apply({});
  // Marker values: they must survive, while remaining is still worked out as 60000 - 1120 = 58880
  // before plan gives up.
  Time.minimum = 11, Time.optimum = 22, Time.maximum = 33;
  SearchLimits limits;
  limits.time[Black]  = 60000;
  limits.max_game_ply = 10;
  testing::internal::CaptureStdout();
  Time.plan(limits, Black, 12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string max_game_ply is too small.\n");
  EXPECT_EQ(Time.minimum, 11);
  EXPECT_EQ(Time.optimum, 22);
  EXPECT_EQ(Time.maximum, 33);
  EXPECT_EQ(Time.remaining, 58880);
}

TEST(TimePlan, RandomTime) {
  apply({});
  struct Case {
    int64_t rtime;
    int game_ply;
    int64_t low, high;  // the result lies in [low, high]
  };
  const Case cases[] = {
      {1000, 0, 1000, 1000},   // no ply: exactly rtime
      {1000, 10, 1000, 1499},  // bound min(1000, 500)
      {1, 100, 1, 1},          // bound 0: nothing added (no division by zero)
      {BIG, 1, BIG, BIG},      // saturates
  };
  // The time is random, so one draw could pass by luck. The addition stays below its bound: for
  // rtime 1000 at ply 10 it is at most 499, hence 1499.
  for (const Case& c : cases)
    for (int draw = 0; draw < 20; ++draw) {
      SearchLimits limits;
      limits.rtime = c.rtime;
      Time.plan(limits, Black, c.game_ply);
      EXPECT_GE(Time.optimum, c.low) << c.rtime;
      EXPECT_LE(Time.optimum, c.high) << c.rtime;
      EXPECT_EQ(Time.minimum, Time.optimum);
      EXPECT_EQ(Time.maximum, Time.optimum);
      EXPECT_EQ(Time.remaining, Time.optimum);
    }
}

TEST(TimePlan, CeilingToWholeSecondsSaturates) {
  EXPECT_EQ(ceil1000(0), 0);
  EXPECT_EQ(ceil1000(1), 1000);
  EXPECT_EQ(ceil1000(1000), 1000);
  // Rounding up would overflow here, so the result is the last whole second that fits, which lies
  // below the input.
  EXPECT_EQ(ceil1000(BIG), BIG / 1000 * 1000);
}

}  // namespace
