// Time management: `Time` holds the clock stamps of the current search ("go" and
// "ponderhit" write them from the command loop) and the budget that `plan` computes from
// the search limits; the main search thread's limit check and the root driver read it.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/types.h"

struct SearchLimits;

// Milliseconds of the monotonic clock.
int64_t now_ms();

// ceil1000(x) = x rounded up to whole seconds, saturating instead of overflowing.
int64_t ceil1000(int64_t x);

struct TimeKeeper {
  int64_t stop_time             = 0;  // elapsed ms since ponderhit at which to stop; 0 = unset
  int64_t minimum               = 0;
  int64_t optimum               = 0;
  int64_t maximum               = 0;
  int64_t network_delay         = 0;
  int64_t minimum_thinking_time = 0;
  int64_t remaining             = 0;
  std::atomic<int64_t> start{0};
  std::atomic<int64_t> ponderhit{0};

  int64_t elapsed() const { return now_ms() - start.load(std::memory_order_relaxed); }
  int64_t elapsed_from_ponderhit() const {
    return now_ms() - ponderhit.load(std::memory_order_relaxed);
  }

  void plan(const SearchLimits& limits, Color us, int game_ply);
};

extern TimeKeeper Time;
