/*
 * Turns the clock values of a "go" into a budget for one move and raises the stop flag once it is
 * spent. plan writes the budget into Time; check_limits then measures the time since ponderhit
 * against it. plan has to run first, or a check would use the previous budget.
 */
#include "search/timeman.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <limits>

#include "search/limits.h"
#include "search/thread.h"
#include "usi/options.h"
#include "usi/output_lock.h"

TimeKeeper Time;

namespace {

constexpr int64_t INT64_TOP    = std::numeric_limits<int64_t>::max();
constexpr int64_t INT64_BOTTOM = std::numeric_limits<int64_t>::min();

// The plan works on clock values straight from the GUI: any of them may be huge, so every
// step saturates instead of overflowing.
int64_t sat_add(int64_t a, int64_t b) {
  int64_t r;
  // An addition overflows only when both operands share a sign, so the sign of b tells which end
  // was passed.
  return __builtin_add_overflow(a, b, &r) ? (b > 0 ? INT64_TOP : INT64_BOTTOM) : r;
}
int64_t sat_sub(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_sub_overflow(a, b, &r) ? (b < 0 ? INT64_TOP : INT64_BOTTOM) : r;
}
int64_t sat_mul(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? ((a < 0) != (b < 0) ? INT64_BOTTOM : INT64_TOP) : r;
}
// x * num / den for x >= 0 without an intermediate overflow.
int64_t scale(int64_t x, int64_t num, int64_t den) {
  // Splitting x keeps the remainder's product small: 1250 at 150 / 100 gives 12 * 150 + 50 * 150 /
  // 100 = 1875.
  return sat_add(sat_mul(x / den, num), (x % den) * num / den);
}
// Float to integer conversion that clamps instead of being undefined out of range.
template <typename Int, typename Real>
Int sat_cast(Real x) {
  // Only NaN differs from itself; it would slip past both range tests and reach the undefined
  // conversion.
  if (!(x == x)) return 0;
  if (x >= Real(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  if (x <= Real(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  return Int(x);
}

uint64_t seed_time_random(const void* address) {
  const uint64_t wall = uint64_t(std::time(nullptr));
  const uint64_t mono = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  return wall + (uint64_t(uintptr_t(address)) << 32) + mono;
}

uint64_t time_random_state = seed_time_random(&time_random_state);

uint64_t next_time_random() {
  XorshiftRandom rng(time_random_state);
  const uint64_t r  = rng.next();
  time_random_state = rng.state;
  return r;
}

}  // namespace

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() /
         1000000;
}

int64_t ceil1000(int64_t x) { return sat_add(x, 999) / 1000 * 1000; }

void TimeKeeper::plan(const SearchLimits& limits, Color us, int game_ply) {
  network_delay = Options["NetworkDelay"];
  stop_time     = 0;
  // The floor of 100 ms keeps the budget positive when the delay exceeds the clock.
  remaining     = std::max<int64_t>(
      sat_sub(sat_add(limits.time[us], limits.byoyomi[us]), Options["NetworkDelay2"]), 100);
  minimum_thinking_time    = Options["MinimumThinkingTime"];
  const int64_t slow_mover = Options["SlowMover"];

  if (limits.rtime != 0) {
    int64_t rtime = limits.rtime;
    if (game_ply != 0) {
      // At ply 40 an rtime of 1000 gets a bound of 250 and so gains 0 to 249 ms; up to ply 20 the
      // half applies.
      const float bound = std::min(float(rtime) * 10.0f / float(game_ply), float(rtime) * 0.5f);
      const int64_t r   = sat_cast<int64_t>(bound);
      // An empty range [0, r) adds nothing (and never divides by zero).
      if (r >= 1) rtime = sat_add(rtime, int64_t(next_time_random() % uint64_t(r)));
    }
    minimum = optimum = maximum = remaining = rtime;
    return;
  }

  // Own moves left, at most 80: a limit of 256 at ply 100 gives 79.
  const int64_t mtg = std::min<int64_t>((int64_t(limits.max_game_ply) + 2 - game_ply) / 2, 80);
  if (mtg <= 0) {
    std::cout << OutputLock::lock << "info string max_game_ply is too small." << std::endl
              << OutputLock::unlock;
    return;
  }
  if (mtg == 1) {
    minimum = optimum = maximum = remaining;
    return;
  }

  const int64_t time = limits.time[us], inc = limits.inc[us], byoyomi = limits.byoyomi[us];
  minimum             = std::max<int64_t>(sat_sub(minimum_thinking_time, network_delay), 1000);
  // Holds back one second per expected move and one more: 600000 ms over 80 moves without
  // increment leaves 519000.
  const int64_t extra = std::max<int64_t>(
      sat_sub(sat_add(time, sat_mul(mtg, sat_add(inc, byoyomi))), mtg * 1000 + 1000), 0);
  optimum = scale(std::min(remaining, sat_add(minimum, extra / mtg)), slow_mover, 100);

  // Without increment or byoyomi the factor shrinks with the clock: 180000 ms gives 3, one minute
  // or less gives 1.
  const float f =
      inc != 0 || byoyomi != 0 ? 5.0f : std::clamp(float(time) * (1.0f / 60000.0f), 1.0f, 5.0f);
  maximum = std::min({remaining, sat_add(minimum, sat_cast<int32_t>(f * float(extra) / float(mtg))),
                      sat_cast<int64_t>(double(extra) * 0.3)});

  if (Options["USI_Ponder"]) optimum = sat_add(optimum, optimum / 4);
  // With little main time left the move may use everything: 5000 ms plus 10000 byoyomi sets all
  // three to 15000 here.
  if (byoyomi != 0 && time < sat_cast<int32_t>(double(byoyomi) * 1.2))
    minimum = optimum = maximum = sat_add(time, byoyomi);

  // Rounding up before taking off the delay ends just short of a whole second: 1880 becomes 2000,
  // less 120 is 1880.
  minimum = std::min(remaining,
                     sat_sub(std::max(ceil1000(minimum), minimum_thinking_time), network_delay));
  optimum = std::min(remaining, optimum);
  maximum = std::min(remaining,
                     sat_sub(std::max(ceil1000(maximum), minimum_thinking_time), network_delay));
}

void MainThread::check_limits() {
  if (--check_counter > 0) return;

  const SearchLimits& limits = Search::Limits;
  // Small node limits are checked more often: 100000 nodes give a counter of 97, fewer than 1024 a
  // check on every call.
  check_counter = limits.nodes ? int32_t(std::min<int64_t>(limits.nodes / 1024, 1024)) : 1024;
  // While pondering, neither time nor nodes end the search here.
  if (ponder.load(std::memory_order_acquire)) return;

  const int64_t e = Time.elapsed_from_ponderhit();
  // Time never stops the search before depth 1 is complete: a move is always found.
  const bool time_up = completed_depth >= 1 &&
                       ((!limits.fixed_limit() &&
                         (e > Time.maximum || (Time.stop_time >= 1 && e > Time.stop_time))) ||
                        (limits.movetime != 0 && e >= limits.movetime));
  const bool nodes_up = limits.nodes != 0 && Threads.nodes_searched() >= uint64_t(limits.nodes);
  if (time_up || nodes_up) Threads.stop.store(true, std::memory_order_release);
}
