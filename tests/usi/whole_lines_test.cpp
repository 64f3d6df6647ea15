// Replies of the command loop and lines of the search threads never mix: the inspection
// commands, sent again and again while searches start, print and stop, leave every output
// line whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../support/engine_session.h"

namespace {

const std::string MOVE = R"(([1-9][a-i][1-9][a-i]\+?|[PLNSBGR]\*[1-9][a-i]))";
const std::regex INFO_LINE(R"(info( (depth|seldepth|multipv|nodes|nps|time|hashfull) \d+)"
                           R"(| score (cp|mate) [-+]?\d+| lowerbound| upperbound| pv( )" +
                           MOVE + ")+)+");
const std::regex BESTMOVE_LINE("bestmove " + MOVE + "( ponder " + MOVE + ")?");

#ifdef ENGINE_SANITIZED
constexpr int ROUNDS = 4;
#else
constexpr int ROUNDS = 40;
#endif
constexpr int BATCHES_PER_SEARCH = 20;

TEST(WholeLinesThreaded, InspectionCommandsDuringSearches) {
  const std::vector<std::string> inspection = {"d", "key", "eval", "side", "moves", "mated"};
  EngineSession s;
  s.start();
  s.send("isready");
  ASSERT_TRUE(s.wait_for("readyok"));

  // The lines that the inspection replies are made of, written while nothing else runs.
  const std::size_t first = s.lines.size();
  for (const auto& command : inspection) s.send(command);
  s.send("end-of-replies");
  ASSERT_TRUE(s.wait_for("No such option: end-of-replies"));
  const std::set<std::string> reply_lines(s.lines.begin() + first, s.lines.end() - 1);

  const std::size_t searches_start = s.lines.size();
  for (int round = 0; round < ROUNDS; ++round) {
    s.send("go infinite");
    for (int batch = 0; batch < BATCHES_PER_SEARCH; ++batch)
      for (const auto& command : inspection) s.send(command);
    s.send("stop");
    ASSERT_TRUE(s.wait_for("bestmove .*")) << "round " << round;
  }
  ASSERT_EQ(s.finish(), "exit 0");

  int bestmoves = 0;
  for (std::size_t i = searches_start; i < s.lines.size(); ++i) {
    const std::string& line = s.lines[i];
    const bool bestmove     = std::regex_match(line, BESTMOVE_LINE);
    bestmoves += bestmove;
    EXPECT_TRUE(bestmove || reply_lines.count(line) || std::regex_match(line, INFO_LINE))
        << "torn line " << i << ": " << line;
  }
  EXPECT_EQ(bestmoves, ROUNDS);
}

}  // namespace
