// The engine on a machine that refuses memory, and the memory it gives back: black-box
// cases with a limited address space, and the resident size of the running engine.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "../support/engine_session.h"

namespace {

// Room for the engine with its default threads and table and a short search, not for much
// more. The sanitizers reserve far more address space than this, so these cases run only
// in the plain build.
constexpr rlim_t SMALL_MACHINE_BYTES = rlim_t(900) << 20;

#ifdef ENGINE_SANITIZED
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "address space limits do not suit the sanitizers"
#else
#define SKIP_UNDER_SANITIZERS()
#endif

// The number in the "getoption" reply for the option, -1 when there is none.
long option_in_use(EngineSession& s, const std::string& name) {
  s.send("getoption " + name);
  if (!s.wait_for("Options\\[" + name + "\\] == \\d+")) return -1;
  static const std::regex number(".* == (\\d+)");
  std::smatch m;
  std::regex_match(s.lines.back(), m, number);
  return std::stol(m[1]);
}

void expect_search_answers(EngineSession& s) {
  s.send("isready");
  EXPECT_TRUE(s.wait_for("readyok"));
  s.send("go depth 5");
  EXPECT_TRUE(s.wait_for("bestmove .*"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
}

TEST(RefusedMemory, AHashSizeTooLargeKeepsTheTableInUse) {
  SKIP_UNDER_SANITIZERS();
  EngineSession s;
  s.start({}, SMALL_MACHINE_BYTES);
  s.send("isready");
  ASSERT_TRUE(s.wait_for("readyok"));
  s.send("setoption name Hash value 2048");
  EXPECT_TRUE(
      s.wait_for("info string Error : Failed to allocate 2048MB for transposition table. "
                 "ClusterCount = 67108864"));
  EXPECT_EQ(option_in_use(s, "Hash"), 16);
  expect_search_answers(s);
}

TEST(RefusedMemory, WithoutATableTheLargestSizeThatFitsIsTaken) {
  SKIP_UNDER_SANITIZERS();
  EngineSession s;
  std::ofstream(s.dir() / "engine_options.txt")
      << "option name Hash type spin default 2048 min 1 max 2048\n";
  s.start({}, SMALL_MACHINE_BYTES);
  EXPECT_TRUE(
      s.wait_for("info string Error : Failed to allocate 2048MB for transposition table. "
                 "ClusterCount = 67108864"));
  const long in_use = option_in_use(s, "Hash");
  EXPECT_GE(in_use, 1);
  EXPECT_LT(in_use, 2048);
  expect_search_answers(s);
}

TEST(RefusedMemory, ThreadsThatCannotBeHadLeaveThoseThatCan) {
  SKIP_UNDER_SANITIZERS();
  EngineSession s;
  s.start({}, SMALL_MACHINE_BYTES);
  s.send("setoption name Threads value 512");
  EXPECT_TRUE(
      s.wait_for("info string (can't allocate memory. sise = \\d+|thread constructor failed)"));
  const long in_use = option_in_use(s, "Threads");
  EXPECT_GE(in_use, 1);
  EXPECT_LT(in_use, 512);
  expect_search_answers(s);
}

// The mate solver's table is taken after the pool has filled the memory it could.
TEST(RefusedMemory, AMateSearchAnswersWhereThreadsTookTheMemory) {
  SKIP_UNDER_SANITIZERS();
  EngineSession s;
  s.start({}, SMALL_MACHINE_BYTES);
  s.send("setoption name Threads value 512");
  s.send("isready");
  ASSERT_TRUE(s.wait_for("readyok"));
  s.send("position sfen 8k/9/7G1/9/9/9/9/9/K8 b G 1");
  s.send("go mate 1000");
  EXPECT_TRUE(s.wait_for("checkmate G\\*1b"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
}

long resident_mb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  return -1;
}

TEST(ThreadMemory, GoesBackToTheSystemWithItsThread) {
  SKIP_UNDER_SANITIZERS();
  EngineSession s;
  s.start();
  auto settle = [&](const char* threads) {
    s.send(std::string("setoption name Threads value ") + threads);
    s.send("isready");
    EXPECT_TRUE(s.wait_for("readyok"));
    return resident_mb(s.engine().pid());
  };
  const long with_4  = settle("4");
  const long with_64 = settle("64");
  const long back    = settle("4");
  // Each thread holds more than 10 MB of tables, which its clearing touches.
  EXPECT_GT(with_64, with_4 + 60 * 10);
  EXPECT_LT(back, with_4 + 100) << "with 4 threads " << with_4 << " MB, with 64 " << with_64;
  EXPECT_EQ(s.finish(), "exit 0");
}

}  // namespace
