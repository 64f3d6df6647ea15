// The benchmark's mate problems (positions near the ends of self-play games): every mate the
// set records is played out with the slow legal-move list, and the short ones are checked
// against an exhaustive search over every legal check: mate within their length, none
// shorter.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mate_line_judge.h"

namespace {

struct RecordedMate {
  std::string sfen;
  std::vector<std::string> line;
};

// "sfen | mate N m1 m2 ..." lines; "nomate" and "unknown" lines carry no line to check.
std::vector<RecordedMate> recorded_mates(int& lines) {
  std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/../benchmarks/data/mate_problems.txt");
  std::vector<RecordedMate> mates;
  std::string text;
  lines = 0;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    ++lines;
    const size_t bar = text.find('|');
    if (bar == std::string::npos) continue;
    std::istringstream reference(text.substr(bar + 1));
    std::string kind, word;
    int plies = 0;
    reference >> kind;
    if (kind != "mate" || !(reference >> plies)) continue;
    RecordedMate m{text.substr(0, text.find_last_not_of(' ', bar - 1) + 1), {}};
    while (reference >> word) m.line.push_back(word);
    EXPECT_EQ(int(m.line.size()), plies) << text;
    mates.push_back(m);
  }
  return mates;
}

TEST(MateProblems, RecordedMatesAreCheckingMatesAndTheShortOnesShortest) {
  int lines                             = 0;
  const std::vector<RecordedMate> mates = recorded_mates(lines);
  ASSERT_GE(mates.size(), 100u) << "problems read: " << lines;
  for (const RecordedMate& m : mates) {
    SCOPED_TRACE(m.sfen);
    TestPosition tp(m.sfen);
    std::vector<Move> line;
    for (const std::string& text : m.line) {
      line.push_back(checked_usi_move(tp.pos, text));
      if (!line.back()) break;
      tp.play(line.back());
    }
    while (tp.ply > 0) tp.undo(line[size_t(tp.ply - 1)]);
    EXPECT_EQ(fault_of(m.sfen, line), "");
    const int plies = int(m.line.size());
    if (plies <= 5) {
      EXPECT_TRUE(mates_within(tp.pos, plies, true));
      if (plies > 1) {
        EXPECT_FALSE(mates_within(tp.pos, plies - 2, true));
      }
    }
  }
}

}  // namespace
