#include "search/mating_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/thread.h"
#include "search_test_support.h"
#include "usi/usi_text.h"

namespace {

// An empty table, so that lines are completed only by the mate-in-one detector.
using MatingLine = OneThreadPool;

std::vector<std::string> texts(const std::vector<Move>& line) {
  std::vector<std::string> out;
  for (Move m : line) out.push_back(USI::move_text(m));
  return out;
}

TEST_F(MatingLine, OnlyLegalLinesEndingInCheckmateWithinTheScoreAreKept) {
  using Line                  = std::vector<std::string>;
  const std::string mate_in_3 = "7lk/9/4R1n2/9/9/9/9/9/K8 b R 1";
  const struct Case {
    const char* name;
    std::string sfen;
    Line pv;
    int mate_plies;  // 0: a score that is no mate
    Line expected;
  } cases[] = {
      {"whole line", mate_in_3, {"R*1c", "1a2b", "5c3c+"}, 3, {"R*1c", "1a2b", "5c3c+"}},
      {"mate in one added", mate_in_3, {"R*1c", "1a2b"}, 3, {"R*1c", "1a2b", "5c3c+"}},
      {"no reply guessed", mate_in_3, {"R*1c"}, 3, {}},
      {"longer than the score", mate_in_3, {"R*1c", "1a2b", "5c3c+"}, 1, {}},
      {"no mate score", mate_in_3, {"R*1c", "1a2b", "5c3c+"}, 0, {}},
      {"illegal reply", mate_in_3, {"R*1c", "1a1b", "5c3c+"}, 3, {}},
      // No legal reply, but no check either: no mate.
      {"not in check", "8k/9/8P/9/9/9/9/9/K8 b G 1", {"G*3b"}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPosition tp(c.sfen);
    // The moves as the board reads them, played along while they are legal.
    RootCandidate rc(move_none);
    rc.pv.clear();
    for (const std::string& text : c.pv) {
      rc.pv.push_back(tp.pos.move_from_move16(USI::parse_move16(text)));
      if (!USI::parse_move(tp.pos, text)) break;
      tp.play(rc.pv.back());
    }
    while (tp.ply > 0) tp.undo(rc.pv[tp.ply - 1]);
    rc.score = c.mate_plies ? value_mate - c.mate_plies : 100;
    EXPECT_EQ(texts(Search::mating_line(tp.pos, rc)), c.expected);
    EXPECT_EQ(tp.pos.to_sfen(), TestPosition(c.sfen).pos.to_sfen());
  }
}

}  // namespace
