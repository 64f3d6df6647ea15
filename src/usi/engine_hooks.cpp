#include "usi/engine_hooks.h"

#include <iostream>

#include "search/perft.h"
#include "usi/output_lock.h"

namespace Hooks {

void resize_pool(int64_t) {}
void resize_hash(int64_t) {}
void define_search_options() {}
void clear_search() {}
void set_stop(bool) {}
void wait_until_idle() {}
void stamp_search_start() {}
void ponderhit() {}
NodeCounter* main_thread() { return nullptr; }

// Until the pool runs searches, only perft is answered (the main thread's job later).
void launch_search(Position& pos, StateList&, const SearchLimits& limits, bool) {
  if (!limits.perft) return;
  std::cout << OutputLock::lock;
  Search::perft_divide(pos, limits.perft, std::cout);
  std::cout << OutputLock::unlock;
}

void cmd_makebook(Position&, std::istringstream&) {}
void cmd_bench(Position&, std::istringstream&) {}
void cmd_test(Position&, std::istringstream&) {}
void cmd_s(Position&) {}

}  // namespace Hooks
