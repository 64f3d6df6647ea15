#include "diagnostics/bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/engine_process.h"
#include "../support/scratch_folder.h"

namespace {

using Diag::BenchSettings;

struct SettingsCase {
  const char* words;
  BenchSettings expected;
};

TEST(BenchSettings, MissingWordsTakeTheirDefaultsAndDChangesAllFive) {
  const SettingsCase cases[] = {
      {"", {"32", "1", "17", "default", "depth"}},
      {"64 2", {"64", "2", "17", "default", "depth"}},
      {"64 2 1 current time", {"64", "2", "1", "current", "time"}},
      {"16 1 3 default mate extra", {"16", "1", "3", "default", "mate"}},
      {"d", {"1024", "1", "6", "default", "depth"}},
      {"d 8 3 current nodes", {"1024", "1", "6", "default", "depth"}},
  };
  for (const SettingsCase& c : cases) {
    std::istringstream is(c.words);
    const BenchSettings s = Diag::read_bench_settings(is);
    EXPECT_EQ(s.hash, c.expected.hash) << c.words;
    EXPECT_EQ(s.threads, c.expected.threads) << c.words;
    EXPECT_EQ(s.limit, c.expected.limit) << c.words;
    EXPECT_EQ(s.positions, c.expected.positions) << c.words;
    EXPECT_EQ(s.limit_type, c.expected.limit_type) << c.words;
  }
}

TEST(BenchLimits, EachTypeSetsItsOneField) {
  struct Case {
    const char* limit;
    const char* type;
    int64_t nodes, movetime;
    int32_t mate, depth;
  };
  const Case cases[] = {
      {"100000", "nodes", 100000, 0, 0, 0},
      {"5000000000", "nodes", 5000000000, 0, 0, 0},
      {"3", "time", 0, 3000, 0, 0},
      {"2147483647", "time", 0, 2147483647000, 0, 0},
      // A mate search is bounded in depth: it must end on a position without that mate.
      {"3", "mate", 0, 0, 3, 8},
      {"1000", "mate", 0, 0, 1000, max_ply},
      {"17", "depth", 0, 0, 0, 17},
      {"9", "plies", 0, 0, 0, 9},
      {"9", "Depth", 0, 0, 0, 9},
  };
  for (const Case& c : cases) {
    BenchSettings s;
    s.limit      = c.limit;
    s.limit_type = c.type;
    SearchLimits limits;
    limits.byoyomi[0] = 1000;  // every other field comes out cleared
    std::string error;
    ASSERT_TRUE(Diag::bench_limits(s, limits, error)) << c.limit << " " << c.type;
    EXPECT_EQ(limits.nodes, c.nodes) << c.limit << " " << c.type;
    EXPECT_EQ(limits.movetime, c.movetime) << c.limit << " " << c.type;
    EXPECT_EQ(limits.mate, c.mate) << c.limit << " " << c.type;
    EXPECT_EQ(limits.depth, c.depth) << c.limit << " " << c.type;
    EXPECT_EQ(limits.byoyomi[0], 0);
    EXPECT_EQ(limits.entering_king_rule, 0);
    EXPECT_EQ(limits.max_game_ply, 100000);
    EXPECT_FALSE(limits.silent);
  }
}

TEST(BenchLimits, NegativeUnreadableAndOversizedLimitsAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"-1", "nodes"},        {"-1", "depth"},
      {"x", "depth"},         {"99999999999999999999", "nodes"},
      {"2147483648", "time"}, {"2147483648", "depth"},
      {"2147483648", "mate"},
  };
  for (const auto& [limit, type] : cases) {
    BenchSettings s;
    s.limit      = limit;
    s.limit_type = type;
    SearchLimits limits;
    std::string error;
    EXPECT_FALSE(Diag::bench_limits(s, limits, error)) << limit << " " << type;
    EXPECT_NE(error.find(limit), std::string::npos) << error;
  }
}

// The engine in a fresh directory of its own, its output read line by line.
class BenchEngine {
 public:
  explicit BenchEngine(const std::vector<std::string>& args = {}) : process_(args, folder_.path) {}

  void send(const std::string& line) { process_.send(line); }
  // The lines up to and with the first one equal to `last`, or up to the end of output.
  std::vector<std::string> read_until(const std::optional<std::string>& last) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::vector<std::string> taken;
    for (;;) {
      while (next_ < lines_.size()) {
        taken.push_back(lines_[next_++]);
        if (last && taken.back() == *last) return taken;
      }
      if (!process_.read_more(lines_, deadline)) return taken;
    }
  }
  // Closes standard input: the rest of the output, and how the engine ended.
  std::vector<std::string> finish(std::string& status) {
    process_.close_input();
    std::vector<std::string> rest = read_until(std::nullopt);
    status = process_.wait_exit(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    return rest;
  }
  std::vector<std::string> file_lines(const std::string& name) const { return folder_.lines(name); }

 private:
  // Declared first, so the engine has ended before its folder goes.
  ScratchFolder folder_{"bench"};
  EngineProcess process_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

std::vector<std::string> option_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> options;
  for (const std::string& line : lines)
    if (line.rfind("Options[", 0) == 0 && line.find("] == ") != std::string::npos)
      options.push_back(line);
  return options;
}

size_t index_of(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  const auto found = std::find(lines.begin() + std::min(from, lines.size()), lines.end(), line);
  return size_t(found - lines.begin());
}

// Run from the command line while standard input has already ended, the bench still
// searches to its depth: the end of input waits for it like a "quit".
TEST(BenchThreaded, CommandLineRunAfterTheEndOfInputKeepsTheSignature) {
  BenchEngine engine({"bench 32 1 9 default depth"});
  std::string status;
  const std::vector<std::string> out = engine.finish(status);
  EXPECT_EQ(status, "exit 0");
  EXPECT_LT(index_of(out, "Nodes searched  : 221234"), out.size());
}

// Only the options bench changed are set back, so the ones it did not touch keep their
// state: the I/O log switched on by "log" stays on.
TEST(BenchThreaded, OptionsAndTheLogAreAsBeforeTheBench) {
  BenchEngine engine;
  for (const char* line :
       {"setoption name Threads value 3", "hash 20", "log", "getoption", "isready"})
    engine.send(line);
  const std::vector<std::string> before = option_lines(engine.read_until("readyok"));
  for (const char* line : {"bench 8 2 2 current depth", "getoption", "isready"}) engine.send(line);
  const std::vector<std::string> after = option_lines(engine.read_until("readyok"));
  std::string status;
  engine.finish(status);
  EXPECT_EQ(status, "exit 0");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  EXPECT_NE(index_of(before, "Options[Threads] == 3"), before.size());

  const std::vector<std::string> log = engine.file_lines("io_log.txt");
  const size_t bench                 = index_of(log, ">> bench 8 2 2 current depth");
  ASSERT_LT(bench, log.size());
  EXPECT_LT(index_of(log, "<< readyok", bench), log.size());
}

}  // namespace
