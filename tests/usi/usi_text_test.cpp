/*
 * Pins down the text forms of moves, scores and info lines. Move texts are parsed to numbers and
 * written back, with and without a position to judge legality. Info lines are built from hand-made
 * root candidates and a fixed search context, so each expected string can be worked out by hand.
 */
#include "usi/usi_text.h"

#include <gtest/gtest.h>

#include "../board/board_test_support.h"
#include "board/position.h"
#include "search/thread.h"

namespace {

TEST(UsiText, MoveTextsReadAndWriteBack) {
  for (const char* text : {"7g7f", "2b8h+", "P*5e", "G*5b", "R*1a", "9i1a+"})
    EXPECT_EQ(USI::move_text(USI::parse_move16(text)), text);
}

// A square is (file - 1) * 9 + (rank - 1), so 7g is 60 and 7f is 59. The destination is added as
// it is and the origin times 128; a drop puts the piece number, 1 for a pawn, in the origin's
// place. A bad square becomes SQ_NONE inside a nonzero move, so a nonzero result does not prove
// the text valid.
TEST(UsiText, ParseMove16Edges) {
  struct Case {
    const char* text;
    Move16 expected;
  } cases[] = {
      {"7g7f", Move16(59 + 128 * 60)},
      {"7g7f+", Move16(59 + 128 * 60 + MOVE_PROMOTE)},
      {"7g7f++", Move16(59 + 128 * 60)},  // only a fifth character promotes
      {"P*5e", Move16(40 + 128 * 1 + MOVE_DROP)},
      {"P*5e+", Move16(40 + 128 * 1 + MOVE_DROP)},
      {"p*5e", 0},
      {"K*5e", 0},
      {"7g7", 0},
      {"", 0},
      {"7z7f", Move16(59 + 128 * SQ_NONE)},
      {"7g0f", Move16(SQ_NONE + 128 * 60)},
  };
  for (const auto& c : cases) EXPECT_EQ(USI::parse_move16(c.text), c.expected) << c.text;
}

TEST(UsiText, SpecialMoveTexts) {
  EXPECT_EQ(USI::move_text(move_none), "none");
  EXPECT_EQ(USI::move_text(move_null), "null");
  EXPECT_EQ(USI::move_text(move_resign), "resign");
  EXPECT_EQ(USI::move_text(move_win), "win");
  // 129 * 5 is 5 + 128 * 5, a move whose origin and destination are the same square.
  EXPECT_EQ(USI::move_text(129 * 5), "");
}

TEST(UsiText, ParseMoveAcceptsOnlyLegalMoves) {
  TestPosition t;
  struct Case {
    const char* text;
    bool legal;
  } cases[] = {
      {"7g7f", true},  {"7g7f+", false}, {"7g7e", false}, {"3c3d", false},
      {"none", false}, {"2h2c", false},  {"P*5e", false}, {"5i5h", true},
  };
  for (const auto& c : cases) {
    const Move m = USI::parse_move(t.pos, c.text);
    EXPECT_EQ(m != move_none, c.legal) << c.text;
    // A rejected text yields move_none, which would be written as "none", so only accepted moves
    // are compared with their text.
    if (c.legal) {
      EXPECT_EQ(USI::move_text(m), c.text);
    }
  }
  EXPECT_EQ(USI::parse_move(t.pos, "win"), move_win);
  EXPECT_EQ(USI::parse_move(t.pos, "resign"), move_resign);
  for (const char* null_text : {"0000", "null", "pass"})
    EXPECT_EQ(USI::parse_move(t.pos, null_text), move_null) << null_text;
}

// Centipawns are v * 100 / 90 cut toward zero: -95 gives -105.6, written -105. From 31873 up the
// text is the distance to 32000, here 127; the sign is written separately, hence "mate -0".
TEST(UsiText, ScoreTexts) {
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {90, "cp 100"},      {-95, "cp -105"},      {0, "cp 0"},         {-1, "cp -1"},
      {31872, "cp 35413"}, {-31872, "cp -35413"}, {31873, "mate 127"}, {-31873, "mate -127"},
      {31999, "mate 1"},   {-31998, "mate -2"},   {-32000, "mate -0"}, {32002, "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(USI::score_text(c.v), c.text) << c.v;
}

RootCandidate candidate(Move first, Value score, Value previous, int seldepth) {
  RootCandidate rc(first);
  rc.score           = score;
  rc.previous_score  = previous;
  rc.max_ply_reached = seldepth;
  return rc;
}

USI::InfoContext context(int depth, std::size_t multi_pv, std::size_t pv_index, int64_t elapsed) {
  return {depth, -100, 100, elapsed, 5000, multi_pv, pv_index, [] { return 42; }, nullptr};
}

// One is added to the elapsed time, which also keeps the nps division from zero: 5000 * 1000 /
// 1001 gives 4995. Hashfull appears in the second line but not the first.
TEST(UsiText, InfoLineFieldsInOrder) {
  const std::vector<RootCandidate> rm{candidate(USI::parse_move16("7g7f"), 90, 0, 7)};
  EXPECT_EQ(USI::info_text(rm, context(5, 1, 0, 999)),
            "info depth 5 seldepth 7 score cp 100 nodes 5000 nps 5000 time 1000 pv 7g7f");
  EXPECT_EQ(USI::info_text(rm, context(5, 1, 0, 1000)),
            "info depth 5 seldepth 7 score cp 100 nodes 5000 nps 4995 hashfull 42 time 1001 pv "
            "7g7f");
}

TEST(UsiText, InfoLinesBoundsAndMultiPv) {
  std::vector<RootCandidate> rm{
      candidate(USI::parse_move16("7g7f"), 200, 0, 3),
      candidate(USI::parse_move16("2g2f"), -value_infinite, -90, 4),
      candidate(USI::parse_move16("1g1f"), -value_infinite, -value_infinite, 1)};
  // The constructor has already put the first move into pv, so this adds the reply.
  rm[0].pv.push_back(USI::parse_move16("3c3d"));
  // Three lines asked for: the searched one with its bound, the other from the previous
  // iteration at depth - 1, the never searched one left out.
  EXPECT_EQ(USI::info_text(rm, context(4, 3, 0, 0)),
            "info depth 4 seldepth 3 score cp 222 lowerbound multipv 1 nodes 5000 nps 5000000 "
            "time 1 pv 7g7f 3c3d\n"
            "info depth 3 seldepth 4 score cp -100 multipv 2 nodes 5000 nps 5000000 time 1 pv "
            "2g2f");
  // At depth 1 only searched candidates are reported.
  EXPECT_EQ(USI::info_text(rm, context(1, 2, 0, 0)),
            "info depth 1 seldepth 3 score cp 222 lowerbound multipv 1 nodes 5000 nps 5000000 "
            "time 1 pv 7g7f 3c3d");
  // A score equal to the lower end of the window, -100, already counts as an upper bound.
  rm[0].score = -100;
  EXPECT_EQ(USI::info_text(rm, context(2, 1, 0, 0)),
            "info depth 2 seldepth 3 score cp -111 upperbound nodes 5000 nps 5000000 time 1 pv "
            "7g7f 3c3d");
  EXPECT_EQ(USI::info_text({}, context(2, 1, 0, 0)), "");
}

}  // namespace
