#include "search/thread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "board/movegen.h"
#include "search/page_memory.h"
#include "search/tt.h"
#include "usi/options.h"
#include "usi/output_lock.h"

WorkerPool Threads;

namespace Search {
SearchLimits Limits;
}

namespace {

// Room for the deepest search (127 plies of frames holding 600-move lists) on every
// target: the default thread stack of the 32-bit ARM build is far too small for it.
constexpr size_t SEARCH_STACK_BYTES = 16 * 1024 * 1024;

void* run_wait_loop(void* thread) {
  static_cast<WorkerThread*>(thread)->wait_loop();
  return nullptr;
}

// Every thread object takes a block of one size, so that its release needs no type.
constexpr size_t THREAD_BLOCK_BYTES = sizeof(MainThread);

void delete_thread(WorkerThread* th) {
  th->~WorkerThread();
  release_pages(th, THREAD_BLOCK_BYTES);
}

// A thread object in pages of its own: its history tables go back to the system with it.
// nullptr, reported, when there is no memory or no thread for it.
template <typename Thread>
WorkerThread* new_thread(size_t index) {
  static_assert(sizeof(Thread) <= THREAD_BLOCK_BYTES, "a thread fits its block");
  void* memory = allocate_pages(THREAD_BLOCK_BYTES);
  if (!memory) {
    write_line("info string can't allocate memory. sise = " + std::to_string(THREAD_BLOCK_BYTES));
    return nullptr;
  }
  // The follow-up tables (13 MB) are read all over at every node: on small pages nearly
  // every read of a cold table would also miss the address cache (TLB).
  advise_huge_pages(memory, THREAD_BLOCK_BYTES);
  WorkerThread* th = new (memory) Thread(index);
  if (th->started) return th;
  write_line("info string thread constructor failed");
  delete_thread(th);
  return nullptr;
}

}  // namespace

WorkerThread::WorkerThread(size_t i) : index(i) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, SEARCH_STACK_BYTES);
  started = pthread_create(&native, &attr, run_wait_loop, this) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return;
  // Return only once the new thread has parked itself.
  std::unique_lock<std::mutex> lock(mutex);
  sleep_condition.wait(lock, [this] { return !searching; });
}

WorkerThread::~WorkerThread() {
  if (!started) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    exit      = true;
    searching = true;
  }
  sleep_condition.notify_one();
  pthread_join(native, nullptr);
}

void WorkerThread::wait_loop() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    searching = false;
    // The waiter, in the constructor or `wait_until_idle`, can proceed once the wait below
    // releases the mutex.
    sleep_condition.notify_one();
    sleep_condition.wait(lock, [this] { return searching; });
    if (exit) return;
    lock.unlock();
    search();
    lock.lock();
  }
}

void WorkerThread::wait_until_idle() {
  std::unique_lock<std::mutex> lock(mutex);
  // The command loop waiting for a search must still hear "stop", "ponderhit", "gameover"
  // and "quit", or a search without limit would never end.
  if (index == 0 && Threads.serve_while_waiting) {
    while (searching) {
      // Dropped during the callback so that the search thread can take the mutex and park itself.
      lock.unlock();
      Threads.serve_while_waiting();
      lock.lock();
      sleep_condition.wait_for(lock, std::chrono::milliseconds(1), [this] { return !searching; });
    }
    return;
  }
  sleep_condition.wait(lock, [this] { return !searching; });
}

void WorkerThread::wake_for_search() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Set by the caller, not the woken thread, so that a `wait_until_idle` right afterwards waits
    // for this search instead of finding the sleeper still idle.
    searching = true;
  }
  sleep_condition.notify_one();
}

size_t WorkerPool::resize(size_t n) {
  if (!threads.empty()) {
    main()->wait_until_idle();
    while (threads.size() > (n > 0 ? 1 : 0)) {
      delete_thread(threads.back());
      threads.pop_back();
    }
  }
  if (n == 0) return 0;

  if (threads.empty()) {
    WorkerThread* m = new_thread<MainThread>(0);
    // Without a main thread there is nothing to search with.
    if (!m) std::exit(1);
    threads.push_back(m);
  }
  // A thread that cannot be had ends the growth. The pool then gives back the last one it got
  // as well: the memory just reached would leave the table and the searching threads nothing
  // to allocate with.
  while (threads.size() < n) {
    WorkerThread* th = new_thread<WorkerThread>(threads.size());
    if (th) {
      threads.push_back(th);
      continue;
    }
    if (threads.size() > 1) {
      delete_thread(threads.back());
      threads.pop_back();
    }
    break;
  }
  clear_tables();
  return threads.size();
}

void WorkerPool::clear_tables() {
  for (WorkerThread* th : threads) {
    std::memset(&th->reply_moves, 0, sizeof th->reply_moves);
    std::memset(&th->quiet_history, 0, sizeof th->quiet_history);
    std::memset(&th->capture_history, 0, sizeof th->capture_history);
    std::memset(&th->follow_up, 0, sizeof th->follow_up);
    // Must follow the memset, which zeroes the sentinel table as well.
    for (auto& row : th->follow_up[0][0]) row.fill(-1);
  }
  MainThread* m       = main();
  m->last_time_factor = 1.0;
  m->previous_score   = value_infinite;
  m->check_counter    = 0;
}

uint64_t WorkerPool::nodes_searched() const {
  uint64_t sum = 0;
  // While threads are searching, the relaxed loads give a running estimate, not an exact total at
  // one instant.
  for (const WorkerThread* th : threads) sum += th->nodes.load(std::memory_order_relaxed);
  return sum;
}

void WorkerPool::launch_search(Position& pos, StateList& states, const SearchLimits& limits,
                               bool ponder) {
  MainThread* m = main();
  m->wait_until_idle();
  // A "go" before the first "isready" still finds a table.
  if (TT.cluster_count == 0) TT.resize(size_t(int64_t(Options["Hash"])));

  stop.store(false, std::memory_order_release);
  m->ponder.store(ponder, std::memory_order_release);
  Search::Limits = limits;

  RootCandidateList candidates;
  // The declaration win goes first and is not subject to the `searchmoves` filter.
  if (pos.declaration_move(limits.entering_king_rule) == move_win)
    candidates.emplace_back(move_win);
  MoveList legal;
  legal.last = limits.generate_all_legal_moves ? MoveGen::generate_legal_all(pos, legal.moves)
                                               : MoveGen::generate_legal(pos, legal.moves);
  for (const ScoredMove& sm : legal) {
    const auto& only = limits.searchmoves;
    if (only.empty() || std::find(only.begin(), only.end(), sm.move) != only.end())
      candidates.emplace_back(sm.move);
  }

  // A null `states` keeps the history of the previous search. Moving the pointer leaves the
  // records in place, so pointers to them stay valid.
  if (states) game_states = std::move(states);
  if (!game_states) game_states = std::make_unique<std::deque<PositionState>>(1);

  // Setting a position clears its record: keep the link to the game history.
  const PositionState last = game_states->back();
  const std::string sfen   = pos.to_sfen();
  for (WorkerThread* th : threads) {
    th->nodes.store(0, std::memory_order_relaxed);
    th->root_depth      = 0;
    th->completed_depth = 0;
    th->root_moves      = candidates;
    // All root positions share the last record, so it is restored after the loop, once none will
    // clear it again.
    th->root_position.set_from_sfen(sfen, &game_states->back(), th);
  }
  game_states->back() = last;

  m->wake_for_search();
}
