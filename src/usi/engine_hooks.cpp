/*
 * Accepts the "makebook" command and does nothing, leaving its arguments unread.
 */
#include "usi/engine_hooks.h"

namespace Hooks {

void cmd_makebook(Position&, std::istringstream&) {}

}  // namespace Hooks
