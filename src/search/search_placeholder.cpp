// Stand-in for the root driver until the search lands: it answers perft, and otherwise
// the first root candidate, so that "go" -> "bestmove" runs end to end. The search
// replaces this file.
#include <iostream>

#include "search/perft.h"
#include "search/thread.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

void WorkerThread::search() {}

void MainThread::search() {
  if (Search::Limits.perft) {
    std::cout << OutputLock::lock;
    nodes = Search::perft_divide(root_position, Search::Limits.perft, std::cout);
    std::cout << OutputLock::unlock;
    return;
  }
  if (root_moves.empty()) root_moves.emplace_back(move_resign);
  // Pondering or searching without limit: the answer waits for "stop" or "ponderhit".
  while (!Threads.stop.load(std::memory_order_acquire) &&
         (ponder.load(std::memory_order_acquire) || Search::Limits.infinite))
    USI::sleep_ms(1);
  Threads.stop.store(true, std::memory_order_release);
  if (Search::Limits.silent) return;
  std::cout << OutputLock::lock << "bestmove " << move_to_usi(root_moves[0].pv[0]) << std::endl
            << OutputLock::unlock;
}
