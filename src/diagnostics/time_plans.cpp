/*
 * Simulates Black's clock over a whole game without searching. For each clock setting, a fresh
 * plan is made at every Black ply, a used time is derived from it, and the remainder feeds the
 * next plan. A scenario ends at its ply limit or when the time runs out.
 */
#include <cstdint>

#include "diagnostics/test_commands.h"
#include "search/timeman.h"
#include "usi/options.h"
#include "usi/output_lock.h"

namespace Diag {

namespace {

struct ClockSetting {
  int64_t time_ms, byoyomi_ms, inc_ms;
};

constexpr ClockSetting clock_settings[] = {
    {300000, 0, 0},  {600000, 0, 0},     {600000, 10000, 0},  {7200000, 60000, 0},
    {3000, 0, 3000}, {600000, 0, 10000}, {1800000, 0, 10000},
};

// The time a move is taken to use: the minimum every eighth ply from the first, else the
// optimum, rounded up to whole seconds with the delay added; two seconds or less count as
// one.
int64_t used_time(const TimeKeeper& plan, int ply, int64_t delay) {
  // The caller passes odd plies only, so the minimum applies at plies 1, 9, 17 and so on. With
  // delay 120, a plan of 2000 becomes 3119 and then 3000, while 1500 becomes 2000 and so counts as
  // 1000.
  int64_t used = ply % 8 == 1 ? plan.minimum : plan.optimum;
  used         = (used + delay + 999) / 1000 * 1000;
  return used <= 2000 ? 1000 : used;
}

}  // namespace

void timeman_scenario(SearchLimits limits) {
  const int32_t delay  = int32_t(int64_t(Options["NetworkDelay"]));
  const int32_t delay2 = int32_t(int64_t(Options["NetworkDelay2"]));
  write_line(text_of("initial setting ", " time = ", limits.time[Black],
                     ", byoyomi = ", limits.byoyomi[Black], ", inc = ", limits.inc[Black],
                     ", NetworkDelay = ", delay, ", NetworkDelay2 = ", delay2,
                     ", MinimumThinkingTime = ", int64_t(Options["MinimumThinkingTime"]),
                     ", max_game_ply = ", limits.max_game_ply, ", rtime = ", limits.rtime));
  if (limits.max_game_ply < 1) return;

  int64_t remaining = limits.time[Black];
  for (int ply = 1; ply <= limits.max_game_ply; ply += 2) {
    // limits is the function's own copy, so the running clock never reaches the caller.
    limits.time[Black] = remaining;
    TimeKeeper plan;
    plan.plan(limits, Black, ply);
    const int64_t used = used_time(plan, ply, delay);
    const std::string line =
        text_of("ply = ", ply, " , minimum = ", plan.minimum, " , optimum = ", plan.optimum,
                " , maximum = ", plan.maximum, " , used_time = ", used);
    int64_t r = remaining - used;
    if (r < 0) {
      // Byoyomi may cover the overrun: with 3000 left, 10000 used and 10000 byoyomi, r is -7000,
      // the sum is 3000, and play goes on with an empty main clock.
      if (r + limits.byoyomi[Black] < 0) {
        write_line(line + "\nERROR! TIME OVER!");
        return;
      }
      r = 0;
    }
    write_line(text_of(line, " , remain = ", r));
    // The increment is added after the line is printed, so it first shows in the next ply's plan.
    remaining = r + limits.inc[Black];
  }
}

void test_timeman() {
  for (const ClockSetting& c : clock_settings) {
    SearchLimits limits;
    limits.max_game_ply   = 256;
    limits.time[Black]    = c.time_ms;
    limits.byoyomi[Black] = c.byoyomi_ms;
    limits.inc[Black]     = c.inc_ms;
    timeman_scenario(limits);
  }
}

}  // namespace Diag
