#include "search/perft.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board_test_support.h"

namespace {

uint64_t perft_total(const std::string& sfen, int depth) {
  TestPosition tp(sfen);
  std::ostringstream out;
  return Search::perft_divide(tp.pos, depth, out);
}

struct PerftCase {
  const char* name;
  const char* sfen;
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

TEST(Perft, KnownCounts) {
  const std::string max_moves = "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1";
  std::vector<PerftCase> cases = {
      {"start", SFEN_HIRATE, {30, 900, 25470, 719731}},
      {"matsuri", SFEN_MATSURI, {207, 28684, 4809015}},
      {"most moves", max_moves.c_str(), {593, 105677}},
  };
#ifndef ENGINE_SANITIZED
  cases[0].counts.push_back(19861490);
  cases[2].counts.push_back(53399737);
#endif
  for (const PerftCase& c : cases)
    for (size_t d = 0; d < c.counts.size(); ++d)
      EXPECT_EQ(perft_total(c.sfen, int(d + 1)), c.counts[d]) << c.name << " depth " << d + 1;
}

TEST(Perft, ReferencePositions) {
  std::ifstream file(std::string(REFERENCE_DIR) + "/perft.txt");
  ASSERT_TRUE(file) << "missing perft reference";
  std::string line;
  int positions = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '|');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 4u) << line;
    for (int d = 1; d <= 3; ++d) {
      const long long expected = std::stoll(fields[d]);
      if (expected < 0) continue;
#ifdef ENGINE_SANITIZED
      if (d == 3) continue;
#endif
      EXPECT_EQ(perft_total(fields[0], d), uint64_t(expected)) << fields[0] << " depth " << d;
    }
    ++positions;
  }
  EXPECT_GT(positions, 0);
}

TEST(Perft, DivideListsEachRootMoveThenTheTotal) {
  TestPosition tp;
  std::ostringstream out;
  EXPECT_EQ(Search::perft_divide(tp.pos, 1, out), 30u);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("1g1f: 1\n2g2f: 1\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n6i7h: 1\n\nNodes searched: 30\n\n"), std::string::npos) << text;
  EXPECT_EQ(text.size(), text.find("Nodes searched: 30\n\n") + 20);

  std::ostringstream out3;
  EXPECT_EQ(Search::perft_divide(tp.pos, 3, out3), 25470u);
  EXPECT_NE(out3.str().find("7g7f: "), std::string::npos);
  EXPECT_EQ(tp.pos.to_sfen(), SFEN_HIRATE);
}

}  // namespace
