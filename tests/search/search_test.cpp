#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "../support/engine_options.h"
#include "search/search_options.h"
#include "search/thread.h"
#include "search_test_support.h"
#include "usi/options.h"

namespace {

// One search thread, cleared tables, and a stack whose node at ply 1 can be searched
// directly (the root itself needs the pool's root candidates).
class SearchThreaded : public OneThreadPool {
 protected:
  void SetUp() override {
    OneThreadPool::SetUp();
    Search::Limits                    = {};
    Search::Limits.entering_king_rule = 2;
    std::fill(std::begin(stack), std::end(stack), SearchStackEntry{});
    for (SearchStackEntry& e : stack) e.follow_up = &Threads.main()->follow_up[0][0];
  }

  void set(const std::string& sfen) {
    states = std::make_unique<std::deque<PositionState>>(1);
    ASSERT_TRUE(pos.set_from_sfen(sfen, &states->back(), Threads.main()));
  }
  SearchStackEntry* node(int ply) {
    SearchStackEntry* ss = stack + Search::stack_sentinels + ply;
    ss->ply              = ply;
    ss->pv               = line;
    return ss;
  }
  // A silent search to a fixed depth through the pool; the node count it reports.
  uint64_t search_nodes(const std::string& sfen, int depth) {
    set(sfen);
    Search::clear();
    SearchLimits limits;
    limits.depth  = depth;
    limits.silent = true;
    Threads.launch_search(pos, states, limits, false);
    Threads.main()->wait_until_idle();
    return Threads.main()->nodes.load();
  }

  Position pos;
  StateList states;
  SearchStackEntry stack[Search::stack_size];
  Move line[max_ply + 1];
};

TEST_F(SearchThreaded, KeyAfterMatchesTheKeyMakeMoveComputes) {
  for (const char* sfen : {SFEN_HIRATE, SFEN_MATSURI, "8k/9/9/4g4/4p1s2/6P2/9/4R4/K8 b GSp 1"}) {
    set(sfen);
    MoveList legal;
    legal.last = MoveGen::generate_legal_all(pos, legal.moves);
    for (const ScoredMove& sm : legal) {
      const HashKey predicted = Search::key_after(pos, sm.move);
      PositionState st;
      pos.make_move(sm.move, &st, pos.move_gives_check(sm.move));
      EXPECT_EQ(predicted, pos.key()) << sfen << " " << move_to_usi(sm.move);
      pos.unmake_move(sm.move);
    }
  }
}

TEST_F(SearchThreaded, NodeResults) {
  struct Case {
    const char* name;
    const char* sfen;
    Value expected;
  };
  const Case cases[] = {
      // At ply 1: mated now, a declaration, a mate in one, a bare material count.
      {"mated", "k8/9/9/9/9/9/7s1/8g/8K b - 1", 1 - value_mate},
      {"declaration", "RRBBKGGGG/SS7/9/9/9/9/9/9/8k b 2P 1", value_mate - 2},
      {"mate in one", "k8/9/1G7/9/9/9/9/9/K8 b G 1", value_mate - 2},
  };
  for (const Case& c : cases) {
    set(c.sfen);
    EXPECT_EQ(Search::search_pv(pos, node(1), -value_infinite, value_infinite, 3, false),
              c.expected)
        << c.name;
  }
}

TEST_F(SearchThreaded, DeclarationIsStoredExactAtTheDeepestDepth) {
  set("RRBBKGGGG/SS7/9/9/9/9/9/9/8k b 2P 1");
  Search::search_nonpv(pos, node(1), 0, 1, 3, false, false);
  bool found;
  const TTSlot* slot = TT.probe(pos.key(), found);
  ASSERT_TRUE(found);
  EXPECT_EQ(slot->move(), Move16(move_win));
  EXPECT_EQ(slot->bound(), Search::bound_exact);
  EXPECT_EQ(slot->depth(), max_ply);
  EXPECT_EQ(slot->value(), value_mate - 1);  // stored relative to the node
}

TEST_F(SearchThreaded, QuiescenceStandsPatInAQuietPosition) {
  set("8k/9/9/9/9/9/9/9/K8 b P 1");
  EXPECT_EQ(Search::quiescence_pv(pos, node(1), -value_infinite, value_infinite, 0), 90);
  // The table knows the position now: the same value again, from it.
  EXPECT_EQ(Search::quiescence_nonpv(pos, node(1), 89, 90, 0), 90);
}

TEST_F(SearchThreaded, TheDeepestPlyIsADraw) {
  set(SFEN_MATSURI);
  drawValueTable[rep_draw][pos.side_to_move()] = -7;
  EXPECT_EQ(Search::quiescence_pv(pos, node(max_ply), -value_infinite, value_infinite, 0), -7);
  EXPECT_EQ(Search::search_nonpv(pos, node(max_ply), 0, 1, 5, false, false), -7);
  drawValueTable[rep_draw][pos.side_to_move()] = 0;
}

TEST_F(SearchThreaded, RepetitionsScoreWithoutASearch) {
  // The kings step out and back: the fourth ply repeats the start.
  TestPosition line_pos("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  line_pos.pos.set_thread(Threads.main());
  for (const char* m : {"5i5h", "5a5b", "5h5i", "5b5a"})
    line_pos.play(checked_usi_move(line_pos.pos, m));
  drawValueTable[rep_draw][Black] = -7;  // a contempt the search could not produce itself
  EXPECT_EQ(Search::search_pv(line_pos.pos, node(4), -value_infinite, value_infinite, 6, false),
            -7);
  drawValueTable[rep_draw][Black] = 0;
}

// A mate limit in plies (as "bench" sets it) stops the deepening at the first mate within
// it; a longer mate does not stop it, and the usual early end of a certain mate is off.
TEST_F(SearchThreaded, MateLimitInPliesStopsAtAMateWithinIt) {
  const std::string mate_in_3 = "7lk/9/4R1n2/9/9/9/9/9/K8 b R 1";
  struct Case {
    int mate, depth;
  };
  for (const Case c : {Case{3, 0}, Case{1, 9}}) {
    set(mate_in_3);
    Search::clear();
    SearchLimits limits;
    limits.mate   = c.mate;
    limits.depth  = c.depth;
    limits.silent = true;
    Threads.launch_search(pos, states, limits, false);
    Threads.main()->wait_until_idle();
    const MainThread& main = *Threads.main();
    EXPECT_EQ(main.root_moves[0].score, value_mate - 3) << c.mate;
    if (c.depth)
      EXPECT_EQ(main.completed_depth, c.depth);
    else
      EXPECT_LT(main.completed_depth, 7);  // without the limit, the mate in 3 ends at depth 7
  }
}

// With one thread, a fixed depth and cleared tables, the search is deterministic: these counts
// change only when the search (or the move order it sees) changes.
TEST_F(SearchThreaded, FixedDepthNodeCountsAreDeterministic) {
  struct Case {
    const char* sfen;
    int depth;
    uint64_t nodes;
  };
  const Case cases[] = {{SFEN_HIRATE, 20, 51849}, {SFEN_MATSURI, 9, 91393}};
  for (const Case& c : cases) {
    const uint64_t first = search_nodes(c.sfen, c.depth);
    EXPECT_EQ(search_nodes(c.sfen, c.depth), first) << c.sfen;
    EXPECT_EQ(first, c.nodes) << c.sfen;
  }
}

}  // namespace
