#include "diagnostics/search_runner.h"

#include "search/timeman.h"

namespace Diag {

void wait_for_running_search() { Threads.main()->wait_until_idle(); }

void search_to_limits(Position& pos, StateList& states, const SearchLimits& limits) {
  // While the hook is away the waits below do not act on input: a queued "quit" or the end
  // of input would otherwise stop this search after a few hundred nodes.
  const auto serve            = Threads.serve_while_waiting;
  Threads.serve_while_waiting = nullptr;
  const int64_t now           = now_ms();
  Time.start.store(now, std::memory_order_relaxed);
  Time.ponderhit.store(now, std::memory_order_relaxed);
  Threads.launch_search(pos, states, limits, false);
  Threads.main()->wait_until_idle();
  Threads.serve_while_waiting = serve;
}

}  // namespace Diag
