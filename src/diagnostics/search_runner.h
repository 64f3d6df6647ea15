// The searches that "bench" and the self-play test start: the same launch as "go", waited
// for to the end of their own limits. Commands that arrive meanwhile ("stop", "quit", the
// end of input) are read only after the diagnostic command has finished.
#pragma once
#include "search/thread.h"

namespace Diag {

// Before a diagnostic command takes over the pool: a search still running ("go infinite",
// "go ponder") ends as usual, by "stop" or "ponderhit", and answers "bestmove".
void wait_for_running_search();

// Launches a search of pos (the pool takes over states when it is given) without pondering
// and returns when it has ended.
void search_to_limits(Position& pos, StateList& states, const SearchLimits& limits);

}  // namespace Diag
