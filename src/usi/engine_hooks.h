// Calls from the front end into subsystems that are wired in later (thread pool,
// transposition table, search, book, diagnostics). Each hook is one small function in
// engine_hooks.cpp: the owner of the subsystem replaces its body with the real call.
#pragma once
#include <cstdint>
#include <sstream>

#include "search/thread.h"

namespace Hooks {

void resize_pool(int64_t threads);  // Threads.resize
void resize_hash(int64_t size_mb);  // TT.resize
void define_search_options();       // the book and search options, registered after ours
void clear_search();                // Search::clear: tables, book reload, TT zeroed, histories
void set_stop(bool stop);           // the pool's stop flag, release order
void wait_until_idle();             // until MainThread has finished its search
void stamp_search_start();          // Time's start and ponderhit stamps := now
void ponderhit();                   // Time's ponderhit stamp, then MainThread's ponder flag
NodeCounter* main_thread();         // the thread of the loop position: Threads.main()
// WorkerPool::launch_search: takes over `states` and returns once MainThread is woken.
void launch_search(Position& pos, StateList& states, const SearchLimits& limits, bool ponder);

// Commands run on the command-loop thread; each gets the loop position and the rest of its
// line.
void cmd_makebook(Position& pos, std::istringstream& is);
void cmd_bench(Position& pos, std::istringstream& is);
void cmd_test(Position& pos, std::istringstream& is);
void cmd_s(Position& pos);

}  // namespace Hooks
