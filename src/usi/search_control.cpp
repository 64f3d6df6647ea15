/*
 * Signals a running search through atomic stores, setting the ponderhit time before the flag that
 * ends pondering.
 */
#include "usi/search_control.h"

#include "search/thread.h"
#include "search/timeman.h"

namespace USI {

void stop_search() { Threads.stop.store(true, std::memory_order_release); }

void ponderhit() {
  Time.ponderhit.store(now_ms(), std::memory_order_relaxed);
  Threads.main()->ponder.store(false, std::memory_order_release);
}

}  // namespace USI
