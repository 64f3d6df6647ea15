#include "search/movepick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/search.h"
#include "search_test_support.h"

namespace {

std::vector<std::string> drain(MoveOrderer& mo, bool skip_quiets = false) {
  std::vector<std::string> out;
  for (Move m; (m = mo.next(skip_quiets)) != move_none;) out.push_back(move_to_usi(m));
  return out;
}

size_t index_of(const std::vector<std::string>& v, const std::string& s) {
  return size_t(std::find(v.begin(), v.end(), s) - v.begin());
}

// A winning pawn capture (3f3e takes a silver), a losing rook capture (5h5e, a pawn that the
// gold on 5d defends) and quiet moves.
constexpr char kMixed[] = "8k/9/9/4g4/4p1s2/6P2/9/4R4/K8 b - 1";

struct MainPipeline : ::testing::Test {
  TestPosition tp{kMixed};
  std::unique_ptr<TestHistories> h = TestHistories::make();
  Move killers[2]{};

  std::vector<std::string> run(const char* tt, const char* k0, const char* k1, const char* reply,
                               bool skip_quiets = false) {
    const Position& pos = tp.pos;
    killers[0]          = k0 ? checked_usi_move(pos, k0) : move_none;
    killers[1]          = k1 ? checked_usi_move(pos, k1) : move_none;
    MoveOrderer mo(pos, tt ? checked_usi_move(pos, tt) : move_none, 6, &h->quiet, &h->capture,
                   h->followups, reply ? checked_usi_move(pos, reply) : move_none, killers);
    return drain(mo, skip_quiets);
  }
};

TEST_F(MainPipeline, StagesComeInOrderAndEveryMoveOnce) {
  const auto got = run("5h5g", "9i9h", "5h6h", "5h4h");
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(got[0], "5h5g");  // table move
  EXPECT_EQ(got[1], "3f3e");  // winning capture
  EXPECT_EQ(got[2], "9i9h");  // killers, then the reply
  EXPECT_EQ(got[3], "5h6h");
  EXPECT_EQ(got[4], "5h4h");
  EXPECT_EQ(got.back(), "5h5e");  // the losing capture comes last

  MoveList legal;
  legal.last = MoveGen::generate_legal_all(tp.pos, legal.moves);
  std::vector<std::string> expected;
  for (const ScoredMove& sm : legal) expected.push_back(move_to_usi(sm.move));
  auto sorted = got;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected);
}

TEST_F(MainPipeline, ReplyEqualToAKillerComesOnce) {
  const auto got = run(nullptr, "9i9h", "5h6h", "5h6h");
  EXPECT_EQ(std::count(got.begin(), got.end(), "5h6h"), 1);
  EXPECT_EQ(got[0], "3f3e");
}

TEST_F(MainPipeline, SkipQuietsGoesFromKillersToLosingCaptures) {
  const auto got = run(nullptr, "9i9h", "5h6h", "5h4h", true);
  EXPECT_EQ(got, (std::vector<std::string>{"3f3e", "9i9h", "5h6h", "5h4h", "5h5e"}));
}

TEST_F(MainPipeline, ForeignTableMovesAreNeverReturned) {
  // A White pawn's move, a word with squares past the board and a drop the hand cannot make.
  // The orderer trusts its table move: a table's word reaches it through table_move.
  const Move bad[] = {make_move_board(make_square(4, 4), make_square(4, 5), W_PAWN), 0xFFFF7F7Fu,
                      make_move_drop(GOLD, make_square(0, 4), Black)};
  for (Move tt : bad) {
    const Move checked = Search::table_move(tp.pos, to_move16(tt));
    EXPECT_EQ(checked, move_none);
    MoveOrderer mo(tp.pos, checked, 6, &h->quiet, &h->capture, h->followups, move_none, killers);
    for (Move m; (m = mo.next(false)) != move_none;) EXPECT_NE(m, tt);
  }
}

TEST(MovePickTest, QuiescenceDeepDownReturnsOnlyRecaptures) {
  TestPosition tp(kMixed);
  auto h                 = TestHistories::make();
  const Square recapture = make_square(4, 4);  // 5e
  const Move other       = checked_usi_move(tp.pos, "3f3e");
  MoveOrderer deep(tp.pos, other, -5, &h->quiet, &h->capture, recapture);
  EXPECT_EQ(drain(deep), std::vector<std::string>{"5h5e"});
  MoveOrderer shallow(tp.pos, other, -4, &h->quiet, &h->capture, recapture);
  EXPECT_EQ(drain(shallow), (std::vector<std::string>{"3f3e", "5h5e"}));
}

TEST(MovePickTest, QuietChecksFollowAtDepthZeroOnly) {
  // A pawn on 2c promotes with check; a gold in hand gives quiet checks by drops.
  TestPosition tp("8k/9/7P1/9/9/9/9/9/K8 b G 1");
  auto h = TestHistories::make();
  MoveOrderer d0(tp.pos, move_none, 0, &h->quiet, &h->capture, SQ_NONE);
  const auto at0 = drain(d0);
  EXPECT_EQ(std::count(at0.begin(), at0.end(), "2c2b+"), 1);
  EXPECT_LT(index_of(at0, "2c2b+"), index_of(at0, "G*1b"));
  EXPECT_LT(index_of(at0, "G*1b"), at0.size());
  MoveOrderer d1(tp.pos, move_none, -1, &h->quiet, &h->capture, SQ_NONE);
  EXPECT_EQ(drain(d1), std::vector<std::string>{"2c2b+"});
}

TEST(MovePickTest, EvasionsPutCapturesFirstWhateverTheDepth) {
  // The gold on 5h checks the king on 5i; the rook and the king can take it.
  TestPosition tp("k8/9/9/9/9/9/9/4g3R/4K4 b - 1");
  auto h = TestHistories::make();
  MoveOrderer mo(tp.pos, move_none, -7, &h->quiet, &h->capture, SQ_NONE);
  const auto got = drain(mo);
  MoveList legal;
  legal.last = MoveGen::generate_evasions_all(tp.pos, legal.moves);
  EXPECT_EQ(int(got.size()), legal.size());
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "1h5h");  // the rook captures before the king
  EXPECT_EQ(got[1], "5i5h");
}

}  // namespace

// The sort places entries exactly as a plain insertion sort does, the ones it leaves behind
// included: the search's node counts depend on the whole order.
TEST(MovePickTest, PartialSortMatchesInsertionSort) {
  auto reference = [](ScoredMove* begin, ScoredMove* end, int limit) {
    for (ScoredMove *sorted_end = begin, *p = begin + 1; p < end; ++p)
      if (p->value >= limit) {
        ScoredMove tmp = *p, *q;
        *p             = *++sorted_end;
        for (q = sorted_end; q != begin && (q - 1)->value < tmp.value; --q) *q = *(q - 1);
        *q = tmp;
      }
  };
  XorshiftRandom rng{20260101};
  for (int round = 0; round < 2000; ++round) {
    const int n      = int(rng.next() % 200);
    const int spread = round % 3 == 0 ? 4 : 40000;  // few values: many ties
    std::vector<ScoredMove> a(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      a[size_t(i)] = {Move(rng.next() & 0x1FFFFF), int32_t(rng.next() % spread) - spread / 2};
    std::vector<ScoredMove> b = a;
    const int limit           = int(rng.next() % spread) - spread / 2;
    reference(a.data(), a.data() + n, limit);
    partial_insertion_sort(b.data(), b.data() + n, limit);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(a[size_t(i)].move, b[size_t(i)].move) << "round " << round << " entry " << i;
      ASSERT_EQ(a[size_t(i)].value, b[size_t(i)].value) << "round " << round << " entry " << i;
    }
  }
}
