// "bench": searches a list of positions to one fixed limit and prints the time, the nodes
// and the nodes per second. With one thread the node count at a fixed depth is the same on
// every run and build, a signature of the search.
#pragma once
#include <iosfwd>
#include <sstream>
#include <string>

#include "search/limits.h"

class Position;

namespace Diag {

// The five words of the command, each its default when the line has ended before it.
struct BenchSettings {
  std::string hash       = "32";
  std::string threads    = "1";
  std::string limit      = "17";
  std::string positions  = "default";
  std::string limit_type = "depth";
};

BenchSettings read_bench_settings(std::istream& is);
// The limits of every search of the run; false with a reason when the limit word is no
// usable number.
bool bench_limits(const BenchSettings& settings, SearchLimits& limits, std::string& error);

void cmd_bench(Position& pos, std::istringstream& is);

}  // namespace Diag
