#include "usi/engine_hooks.h"

namespace Hooks {

void cmd_bench(Position&, std::istringstream&) {}
void cmd_test(Position&, std::istringstream&) {}
void cmd_s(Position&) {}

}  // namespace Hooks
