/*
 * Checks how USI::parse_go turns the words of a "go" command into SearchLimits and a ponder flag.
 * The words come from a stream, the position serves to read the moves after searchmoves, and
 * limits the words do not give are taken from the shared Options. The options must therefore be
 * registered before the first call, and a test that changes them puts them back.
 */
#include "usi/commands.h"

#include <gtest/gtest.h>

#include <climits>

#include "../board/board_test_support.h"
#include "../support/engine_options.h"
#include "usi/options.h"
#include "usi/usi_text.h"

namespace {

// The check is a plain function pointer, so the lambdas below can capture nothing and see only the
// parsed limits.
struct GoCase {
  const char* words;
  void (*check)(const SearchLimits&);
};

TEST(ParseGo, KeywordsFillTheLimits) {
  define_options_once();
  TestPosition t;
  const GoCase cases[] = {
      {"",
       [](const SearchLimits& l) {
         // Without any time for Black, byoyomi falls back to 1000. "wtime 60000" alone still gets
         // this, while btime or rtime turns it off and "infinite" does not.
         EXPECT_EQ(l.byoyomi[Black], 1000);
         EXPECT_EQ(l.byoyomi[White], 1000);
         EXPECT_EQ(l.max_game_ply, 100000);
         // Index 2 is CSARule27, the default rule.
         EXPECT_EQ(l.entering_king_rule, 2);
       }},
      {"wtime 60000",
       [](const SearchLimits& l) {
         EXPECT_EQ(l.time[White], 60000);
         EXPECT_EQ(l.byoyomi[Black], 1000);
       }},
      {"btime 60000 wtime 50000 binc 10 winc 20",
       [](const SearchLimits& l) {
         EXPECT_EQ(l.time[Black], 60000);
         EXPECT_EQ(l.time[White], 50000);
         EXPECT_EQ(l.inc[Black], 10);
         EXPECT_EQ(l.inc[White], 20);
         EXPECT_EQ(l.byoyomi[Black], 0);
       }},
      {"byoyomi 3000 rtime 5",
       [](const SearchLimits& l) {
         // One number serves both colours.
         EXPECT_EQ(l.byoyomi[Black], 3000);
         EXPECT_EQ(l.byoyomi[White], 3000);
         EXPECT_EQ(l.rtime, 5);
       }},
      {"rtime 700", [](const SearchLimits& l) { EXPECT_EQ(l.byoyomi[Black], 0); }},
      {"depth 9 nodes 123456789012 perft 3",
       [](const SearchLimits& l) {
         EXPECT_EQ(l.depth, 9);
         // Needs more than 32 bits, so the node limit must not pass through an int.
         EXPECT_EQ(l.nodes, 123456789012);
         EXPECT_EQ(l.perft, 3);
       }},
      // "mate" is a mate search with a time in ms or none: any mate found ends it.
      {"mate infinite",
       [](const SearchLimits& l) {
         EXPECT_TRUE(l.mate_search);
         EXPECT_EQ(l.mate, INT32_MAX);
         EXPECT_EQ(l.infinite, 1);
         EXPECT_EQ(l.movetime, 0);
       }},
      {"mate 3000 depth 4",
       [](const SearchLimits& l) {
         EXPECT_TRUE(l.mate_search);
         EXPECT_EQ(l.mate, INT32_MAX);
         EXPECT_EQ(l.movetime, 3000);
         EXPECT_EQ(l.infinite, 0);
         EXPECT_EQ(l.depth, 4);
       }},
      // A time that is no positive number leaves one millisecond; an unreadable one ends
      // the words.
      {"mate 0", [](const SearchLimits& l) { EXPECT_EQ(l.movetime, 1); }},
      {"mate x depth 4",
       [](const SearchLimits& l) {
         EXPECT_TRUE(l.mate_search);
         EXPECT_EQ(l.movetime, 1);
         EXPECT_EQ(l.depth, 0);
       }},
      {"mate", [](const SearchLimits& l) { EXPECT_EQ(l.movetime, 1); }},
      // A mate search never ponders.
      {"ponder mate 500", [](const SearchLimits& l) { EXPECT_EQ(l.movetime, 500); }},
      {"infinite",
       [](const SearchLimits& l) {
         EXPECT_EQ(l.infinite, 1);
         EXPECT_EQ(l.byoyomi[Black], 1000);
       }},
      // Unreadable or out-of-range numbers store 0 or the extreme and end the words.
      {"depth x btime 1000",
       [](const SearchLimits& l) {
         EXPECT_EQ(l.depth, 0);
         EXPECT_EQ(l.time[Black], 0);
       }},
      {"depth 99999999999 btime 1000",
       [](const SearchLimits& l) {
         // The number is clamped to 2147483647, but it still counts as a failed read, so btime is
         // never reached.
         EXPECT_EQ(l.depth, INT32_MAX);
         EXPECT_EQ(l.time[Black], 0);
       }},
      // movetime and movestogo are no keywords here: they and their numbers are skipped.
      {"movetime 500 movestogo 3 btime 7",
       [](const SearchLimits& l) {
         EXPECT_EQ(l.movetime, 0);
         EXPECT_EQ(l.time[Black], 7);
       }},
      // Everything after searchmoves is a move word; words that are no legal move give 0.
      {"searchmoves 7g7f btime 1000",
       [](const SearchLimits& l) {
         // All three words, "7g7f", "btime" and "1000", become entries. The assertion stops here
         // on a wrong size, as the lines below index the vector.
         ASSERT_EQ(l.searchmoves.size(), 3u);
         EXPECT_EQ(USI::move_text(l.searchmoves[0]), "7g7f");
         EXPECT_EQ(l.searchmoves[1], move_none);
         EXPECT_EQ(l.searchmoves[2], move_none);
         EXPECT_EQ(l.time[Black], 0);
       }},
      {"Depth 5", [](const SearchLimits& l) { EXPECT_EQ(l.depth, 0); }},
  };
  for (const auto& c : cases) {
    // The expectations fail inside the lambdas, so this adds the words of the case to the message.
    SCOPED_TRACE(c.words);
    std::istringstream is(c.words);
    bool ponder = false;
    c.check(USI::parse_go(t.pos, is, ponder));
    // Matters for "ponder mate 500", where the word is present and the flag must stay false.
    EXPECT_FALSE(ponder);
  }
}

TEST(ParseGo, PonderAndOptionDerivedFields) {
  define_options_once();
  TestPosition t;
  const std::pair<const char*, const char*> settings[] = {
      {"MaxMovesToDraw", "256"}, {"GenerateAllLegalMoves", "true"}, {"DepthLimit", "12"},
      {"NodesLimit", "1000"},    {"EnteringKingRule", "TryRule"},
  };
  // Holds copies of whole options, not just their values, in the order of settings, so that the
  // loop at the end can restore them by index. The checks in between are EXPECTs, which let the
  // test run on to that loop.
  std::vector<UsiOption> saved;
  for (const auto& [name, value] : settings) {
    saved.push_back(Options[name]);
    Options[name] = std::string(value);
  }
  std::istringstream is("ponder btime 1");
  bool ponder               = false;
  const SearchLimits limits = USI::parse_go(t.pos, is, ponder);
  EXPECT_TRUE(ponder);
  EXPECT_EQ(limits.max_game_ply, 256);
  EXPECT_TRUE(limits.generate_all_legal_moves);
  // The command names no depth or nodes, so the limits come from DepthLimit and NodesLimit.
  EXPECT_EQ(limits.depth, 12);
  EXPECT_EQ(limits.nodes, 1000);
  EXPECT_EQ(limits.entering_king_rule, 3);
  // A rule text that names no rule (combo texts are stored unchecked) falls back safely.
  Options["EnteringKingRule"] = std::string("NoSuchRule");
  std::istringstream again("");
  // The unknown rule gives index 2, not the 3 of TryRule that was set before.
  EXPECT_EQ(USI::parse_go(t.pos, again, ponder).entering_king_rule, 2);
  for (std::size_t i = 0; i < saved.size(); ++i) Options[settings[i].first] = saved[i];
}

}  // namespace
