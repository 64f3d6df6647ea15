#include "usi/engine_hooks.h"

#include "search/search_options.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace Hooks {

void resize_pool(int64_t threads) { Threads.resize(size_t(threads)); }
void resize_hash(int64_t size_mb) { TT.resize(size_t(size_mb)); }
void define_search_options() { Search::init_options(Options); }
void clear_search() { Search::clear(); }
void set_stop(bool stop) { Threads.stop.store(stop, std::memory_order_release); }
void wait_until_idle() { Threads.main()->wait_until_idle(); }
void stamp_search_start() {
  const int64_t now = now_ms();
  Time.start.store(now, std::memory_order_relaxed);
  Time.ponderhit.store(now, std::memory_order_relaxed);
}
void ponderhit() {
  Time.ponderhit.store(now_ms(), std::memory_order_relaxed);
  Threads.main()->ponder.store(false, std::memory_order_release);
}
NodeCounter* main_thread() { return Threads.main(); }

void launch_search(Position& pos, StateList& states, const SearchLimits& limits, bool ponder) {
  Threads.launch_search(pos, states, limits, ponder);
}

void cmd_makebook(Position&, std::istringstream&) {}
void cmd_bench(Position&, std::istringstream&) {}
void cmd_test(Position&, std::istringstream&) {}
void cmd_s(Position&) {}

}  // namespace Hooks
