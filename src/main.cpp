// Start-up order and shut-down of the engine.
#include <signal.h>

#include "board/bitboard.h"
#include "board/position.h"
#include "search/search.h"
#include "search/thread.h"
#include "usi/options.h"
#include "usi/usi.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit a write then fails and is reported (book files, the I/O log)
  // instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  USI::define_options(Options);
  init_bitboard_tables();
  Position::init_hash_keys();
  // The search's tables are valid before any "isready": a "go" may come first.
  Search::init_reductions();
  // Through the option's handler, so that the option shows how many threads could be had.
  USI::on_threads_changed(Options["Threads"]);
  USI::command_loop(argc, argv);
  Threads.resize(0);
  return 0;
}
