#include "usi/engine_hooks.h"

#include "search/search_options.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace Hooks {

void resize_pool(int64_t threads) { Threads.resize(size_t(threads)); }
void resize_hash(int64_t size_mb) { TT.resize(size_t(size_mb)); }
void define_search_options() { Search::init_options(Options); }
void set_stop(bool stop) { Threads.stop.store(stop, std::memory_order_release); }
void wait_until_idle() { Threads.main()->wait_until_idle(); }
void ponderhit() {
  Time.ponderhit.store(now_ms(), std::memory_order_relaxed);
  Threads.main()->ponder.store(false, std::memory_order_release);
}
void clear_search() { Search::clear(); }

void cmd_makebook(std::istringstream&) {}
void cmd_bench(std::istringstream&) {}
void cmd_test(std::istringstream&) {}
void cmd_s() {}

}  // namespace Hooks
