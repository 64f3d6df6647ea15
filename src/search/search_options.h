// The search's own options and its clearing step, called by the readiness step.
#pragma once

#include "usi/options.h"

namespace Search {

// "PvInterval", "ResignValue", "ConsiderationMode", "OutputFailLHPV", after the book options.
void init_options(UsiOptionMap& options);
// Reduction table, transposition table and the threads' histories; waits for the search.
void clear();

}  // namespace Search
