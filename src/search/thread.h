// The search threads and their pool `Threads`. Each thread sleeps until woken; the command
// loop wakes only the `MainThread`, which runs the root driver, wakes the others and waits
// for them before it answers. "go" starts searches through `WorkerPool::launch_search`;
// "Threads" resizes the pool.
#pragma once
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "board/position.h"
#include "search/history.h"
#include "search/limits.h"

// The game history behind a position, records in order; "go" hands it to the pool.
// Appending never moves the records the position points at.
using StateList = std::unique_ptr<std::deque<PositionState>>;

// One move at the root with its score and principal variation (pv[0] is the move).
struct RootCandidate {
  explicit RootCandidate(Move m) : pv(1, m) {}
  bool operator==(Move m) const { return pv[0] == m; }
  // Higher score first; equal scores by the previous iteration's score.
  bool operator<(const RootCandidate& c) const {
    return c.score != score ? c.score < score : c.previous_score < previous_score;
  }
  // Gives a one-move line its second move (from the table or `candidate`); false if none.
  bool extend_ponder_move(Position& root, Move candidate);

  Value score             = -value_infinite;  // -value_infinite: not searched this iteration
  Value previous_score    = -value_infinite;
  int32_t max_ply_reached = 0;
  std::vector<Move> pv;
};

using RootCandidateList = std::vector<RootCandidate>;

// The node counter comes from the board's base, where make move finds it.
class WorkerThread : public NodeCounter {
 public:
  explicit WorkerThread(size_t index);
  WorkerThread(const WorkerThread&)            = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  virtual ~WorkerThread();
  // The iterative deepening.
  virtual void search();

  void wait_loop();
  void wait_until_idle();
  void wake_for_search();

  std::mutex mutex;  // guards exit and searching
  std::condition_variable sleep_condition;
  size_t index;
  bool exit      = false;
  bool searching = true;
  bool started   = false;  // the native thread runs; false when the system refused it
  pthread_t native;

  // The search's own data starts on a fresh cache line: the command loop locks the mutex
  // above every millisecond while it waits for the main thread.
  alignas(64) size_t current_pv_line = 0;
  int32_t max_ply_reached            = 0;
  std::atomic<uint64_t> best_move_switches{0};
  Position root_position;
  RootCandidateList root_moves;
  int32_t root_depth      = 0;
  int32_t completed_depth = 0;
  ReplyMoveTable reply_moves;
  QuietMoveHistory quiet_history;
  CaptureMoveHistory capture_history;
  FollowUpHistory follow_up[81][32];  // [0][0] is the sentinel table, always -1
};

class MainThread : public WorkerThread {
 public:
  explicit MainThread(size_t index) : WorkerThread(index) {}
  // The root driver: prepares the search, answers "bestmove".
  void search() override;
  // Raises the stop flag when a time or node limit is reached; called at every node.
  void check_limits();

  double last_time_factor = 1.0;
  Value previous_score    = value_infinite;
  int32_t check_counter   = 0;
  std::atomic<bool> ponder{false};
  int64_t last_pv_time  = 0;
  Move ponder_candidate = move_none;
};

class WorkerPool {
 public:
  MainThread* main() const { return static_cast<MainThread*>(threads.front()); }
  // Rebuilds the pool with n threads; 0 empties it. The main thread keeps its object while
  // n stays above 0, so positions that name it (the loop position) stay valid. Returns the
  // number of threads: a thread that cannot be had is reported and the growth ends there.
  size_t resize(size_t n);
  void clear_tables();
  // Starts a search and returns as soon as the main thread has been woken.
  void launch_search(Position& pos, StateList& states, const SearchLimits& limits, bool ponder);
  uint64_t nodes_searched() const;

  std::vector<WorkerThread*> threads;
  std::atomic<bool> stop{false};
  StateList game_states;  // keeps the history behind the root positions alive
  // Set by the command loop: run while it waits for the main thread, so that it still acts
  // on the commands that end a search.
  void (*serve_while_waiting)() = nullptr;
};

extern WorkerPool Threads;
