/*
 * Runs the bench command by turning its words into settings, the settings into search limits, and
 * then searching each position in turn while adding up node counts. A limit that cannot be used
 * ends the command before an option is touched. Otherwise the options are copied first,
 * overwritten for the run, applied by ready_engine, and set back once the totals are out, so these
 * steps depend on their order.
 */
#include "diagnostics/bench.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "diagnostics/search_runner.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "usi/commands.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

namespace Diag {

namespace {

const std::vector<std::string> bench_default_sfens = {
    "l4S2l/4g1gs1/5p1p1/pr2N1pkp/4Gn3/PP3PPPP/2GPP4/1K7/L3r+s2L w BS2N5Pb 1",
    "6n1l/2+S1k4/2lp4p/1np1B2b1/3PP4/1N1S3rP/1P2+pPP+p1/1p1G5/3KG2r1 b GSN2L4Pgs2p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
};

// The validated assignment, and no entry made for a name this engine does not register.
void assign_option(const std::string& name, const std::string& value) {
  const auto found = Options.find(name);
  if (found != Options.end()) found->second = value;
}

// A word other than the two fixed names is taken as the path of a file with one SFEN per line.
std::vector<std::string> bench_sfens(const Position& pos, const std::string& positions) {
  if (positions == "default") return bench_default_sfens;
  if (positions == "current") return {pos.to_sfen()};
  std::vector<std::string> lines;
  USI::read_all_lines(positions, lines);
  return lines;
}

struct NodeTotals {
  uint64_t all  = 0;
  uint64_t main = 0;
};

NodeTotals search_all(const std::vector<std::string>& sfens, const SearchLimits& limits) {
  NodeTotals totals;
  const size_t n = sfens.size();
  for (size_t i = 0; i < n; ++i) {
    write_line(text_of("\nPosition: ", i + 1, "/", n));
    StateList states = std::make_unique<std::deque<PositionState>>(1);
    Position pos;
    std::string error;
    // A refused line has no position to search: its record would stay empty.
    if (!pos.set_from_sfen(sfens[i], &states->back(), Threads.main(), &error)) {
      write_line(text_of("info string bench: position ", i + 1, " skipped, ", error));
      continue;
    }
    search_to_limits(pos, states, limits);
    totals.all += Threads.nodes_searched();
    totals.main += Threads.main()->nodes.load(std::memory_order_relaxed);
  }
  return totals;
}

// elapsed_ms must not be zero, since it divides; the caller adds one for that reason. Rates are
// whole numbers rounded down: 1000000 nodes in 3000 ms print 333333.
void write_totals(const NodeTotals& totals, int64_t elapsed_ms) {
  const int64_t all = int64_t(totals.all), main = int64_t(totals.main);
  std::string text =
      text_of("\n===========================", "\nTotal time (ms) : ", elapsed_ms,
              "\nNodes searched  : ", all, "\nNodes/second    : ", all * 1000 / elapsed_ms);
  // Reads the value the run itself set, so the totals have to be written before restore_options.
  if (int64_t(Options["Threads"]) > 1)
    text += text_of("\nNodes searched(main thread) : ", main,
                    "\nNodes/second  (main thread) : ", main * 1000 / elapsed_ms);
  write_line(text);
}

// Only what changed is set back: assigning every option would run every change handler
// (the pool rebuilt, the table reallocated, the I/O log switched off).
void restore_options(const UsiOptionMap& saved) {
  for (const auto& [name, option] : saved) {
    const auto current = Options.find(name);
    if (current != Options.end() && current->second.value() != option.value())
      current->second = option.value();
  }
}

}  // namespace

// An extraction at the end of the line fails before it clears its string, which is how the
// defaults survive a short command.
BenchSettings read_bench_settings(std::istream& is) {
  BenchSettings s;
  is >> s.hash >> s.threads >> s.limit >> s.positions >> s.limit_type;
  // The short form replaces all five words, even those typed after it: "d 4 10" still gives hash
  // 1024, one thread and depth 6.
  if (s.hash == "d") {
    s       = BenchSettings();
    s.hash  = "1024";
    s.limit = "6";
  }
  return s;
}

bool bench_limits(const BenchSettings& settings, SearchLimits& limits, std::string& error) {
  int64_t n = 0;
  if (!USI::parse_int64(settings.limit, n)) {
    error = "the limit is no number in range: " + settings.limit;
    return false;
  }
  if (n < 0) {
    error = "a negative limit is refused: " + settings.limit;
    return false;
  }
  const std::string& type = settings.limit_type;
  // Only a node count is kept in 64 bits. 5000000000 passes as nodes but is refused for the other
  // types, whose arithmetic below relies on this bound.
  if (type != "nodes" && n > INT32_MAX) {
    error = "the limit does not fit 32 bits: " + settings.limit;
    return false;
  }
  limits = SearchLimits();
  if (type == "nodes") {
    limits.nodes = n;
  } else if (type == "time") {
    // A limit of 5 becomes 5000; n is at most INT32_MAX here, so the product fits 64 bits.
    limits.movetime = n * 1000;
  } else if (type == "mate") {
    // A limit of 3 also caps the depth at 2 * 3 + 2 = 8, and max_ply bounds larger ones. Zero sets
    // no depth.
    limits.mate = int32_t(n);
    // A position without such a mate would otherwise be searched for ever.
    if (n > 0) limits.depth = int32_t(std::min<int64_t>(2 * n + 2, max_ply));
  } else {
    // Any type word other than nodes, time and mate ends up here as a depth.
    limits.depth = int32_t(n);
  }
  return true;
}

void cmd_bench(Position& pos, std::istringstream& is) {
  wait_for_running_search();
  const UsiOptionMap saved     = Options;
  const BenchSettings settings = read_bench_settings(is);
  SearchLimits limits;
  std::string error;
  if (!bench_limits(settings, limits, error)) {
    write_line("info string bench: " + error);
    return;
  }

  // Nothing was assigned before this point, so the early return above has nothing to restore.
  assign_option("Hash", settings.hash);
  assign_option("Threads", settings.threads);
  assign_option("BookFile", "no_book");
  const std::vector<std::string> sfens = bench_sfens(pos, settings.positions);
  USI::ready_engine();

  // Started after ready_engine, so the time spent preparing the engine stays out of the result.
  TimeKeeper stopwatch;
  stopwatch.start.store(now_ms(), std::memory_order_relaxed);
  const NodeTotals totals = search_all(sfens, limits);
  write_totals(totals, stopwatch.elapsed() + 1);
  restore_options(saved);
}

}  // namespace Diag
