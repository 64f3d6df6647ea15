// The signals that reach a running search from the command loop and from the input reader,
// which acts on them while the loop waits: "stop" ("quit", "gameover") and "ponderhit".
#pragma once

namespace USI {

// Raises the pool's stop flag.
void stop_search();
// The move pondered on was played: the time plan runs from now, the main thread stops
// pondering.
void ponderhit();

}  // namespace USI
