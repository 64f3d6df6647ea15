#include "usi/engine_hooks.h"

namespace Hooks {

void resize_pool(int64_t) {}
void resize_hash(int64_t) {}
void define_search_options() {}
void set_stop(bool) {}
void wait_until_idle() {}
void ponderhit() {}
void clear_search() {}

void cmd_makebook(std::istringstream&) {}
void cmd_bench(std::istringstream&) {}
void cmd_test(std::istringstream&) {}
void cmd_s() {}

}  // namespace Hooks
