// The search's own options and its clearing step, called by the readiness step.
#pragma once

#include <cstddef>

#include "usi/options.h"

namespace Search {

// The book options, then "PvInterval", "ResignValue", "ConsiderationMode", "OutputFailLHPV".
void init_options(UsiOptionMap& options);
// Reduction table, the book (reloaded when it changed), transposition table and the threads'
// histories; waits for the search.
void clear();
// The principal variations a search follows and shows: "MultiPV".
size_t multi_pv_lines();

}  // namespace Search
