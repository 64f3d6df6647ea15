/*
 * Counts the leaves of the legal move tree through Search::perft_divide() and compares them with
 * known totals, some from a table in the test and others from perft_reference(). Further tests
 * cover reference files that cannot be used, a mating pawn drop that must stay out of the legal
 * moves, and the text that perft_divide() writes for each root move and for the total.
 */
#include "search/perft.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board_test_support.h"

namespace {

// The per-move report goes to a stream that is thrown away; just the returned total counts.
uint64_t perft_total(const std::string& sfen, int depth) {
  TestPosition tp(sfen);
  std::ostringstream out;
  return Search::perft_divide(tp.pos, depth, out);
}

// Drops a pawn on sq past the generators: true when the opponent then has no legal move.
bool pawn_drop_mates(TestPosition& tp, Square sq) {
  const Move drop = make_move_drop(PAWN, sq, tp.pos.side_to_move());
  tp.play(drop);
  MoveList replies;
  const bool mated = MoveGen::generate_legal_all(tp.pos, replies.begin()) == replies.begin();
  // Taken back before returning, so the caller can go on generating from the same position.
  tp.undo(drop);
  return mated;
}

struct KnownCount {
  const char* name;
  const char* sfen;
  int depth;
  uint64_t nodes;
};

TEST(Perft, KnownCounts) {
  std::vector<KnownCount> cases = {
      {"start", SFEN_HIRATE, 1, 30},
      {"start", SFEN_HIRATE, 2, 900},
      {"start", SFEN_HIRATE, 3, 25470},
      {"start", SFEN_HIRATE, 4, 719731},
      {"start", SFEN_HIRATE, 5, 19861490},
      {"matsuri", SFEN_MATSURI, 1, 207},
      {"matsuri", SFEN_MATSURI, 2, 28684},
      {"matsuri", SFEN_MATSURI, 3, 4809015},
      {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 1, 593},
      {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 2, 105677},
  };
#ifndef ENGINE_SANITIZED
  // Over 53 million leaves, so sanitized builds leave this depth out.
  cases.push_back(
      {"most moves", "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 3, 53393368});
#endif
  for (const KnownCount& c : cases)
    EXPECT_EQ(perft_total(c.sfen, c.depth), c.nodes) << c.name << " depth " << c.depth;
}

// A reference file that is missing, empty or malformed fails the tests that read it.
TEST(Perft, UnusableReferenceFilesThrow) {
  const std::string dir     = ::testing::TempDir();
  const std::string missing = dir + "/no_such_perft.txt";
  EXPECT_THROW(read_perft_cases(missing), std::runtime_error);
  const struct {
    const char* name;
    const char* text;
  } files[] = {{"empty", ""},
               {"comments", "# only a comment\n\n"},
               {"short", "9/9 b - 1|1|2\n"},
               {"garbage", "9/9 b - 1|1|x|3\n"}};
  for (const auto& f : files) {
    const std::string path = dir + "/perft_" + f.name + ".txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(path) << f.text;
    EXPECT_THROW(read_perft_cases(path), std::runtime_error) << f.name;
    std::remove(path.c_str());
  }
}

TEST(Perft, ReferencePositions) {
  const std::vector<PerftCase> cases = perft_reference();
  ASSERT_GE(cases.size(), 80u);
  for (const PerftCase& c : cases)
    for (int depth = 1; depth <= 3; ++depth) {
      // A negative count marks a depth without a reference value.
      if (c.counts[depth - 1] < 0) continue;
#ifdef ENGINE_SANITIZED
      if (depth == 3) continue;
#endif
      EXPECT_EQ(perft_total(c.sfen, depth), uint64_t(c.counts[depth - 1]))
          << c.sfen << " depth " << depth;
    }
}

TEST(Perft, PawnDropMatesAreNotCounted) {
  // The pawn drop on 1c would mate: it is no legal move.
  TestPosition tp("R5+B2/2K1S1SSk/9/9/7p1/9/9/9/1L1L1L3 b RBGSNLP3g3n16p 3");
  // Confirms first that the drop mates, which is why the generated list below must not contain it.
  EXPECT_TRUE(pawn_drop_mates(tp, Square(2)));  // 1c
  MoveList list;
  ScoredMove* end = MoveGen::generate_legal_all(tp.pos, list.begin());
  for (ScoredMove* it = list.begin(); it != end; ++it) EXPECT_NE(move_to_usi(it->move), "P*1c");
}

TEST(Perft, DivideListsEachRootMoveThenTheTotal) {
  TestPosition tp;
  std::ostringstream out;
  EXPECT_EQ(Search::perft_divide(tp.pos, 1, out), 30u);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("1g1f: 1\n2g2f: 1\n", 0), 0u) << text;
  const std::string tail = "\n6i7h: 1\n\nNodes searched: 30\n\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  std::ostringstream out3;
  EXPECT_EQ(Search::perft_divide(tp.pos, 3, out3), 25470u);
  // At depth 3 the number after a root move is the leaves beneath it, not its replies: 8g8f has
  // 900 continuations of two more plies.
  EXPECT_NE(out3.str().find("\n8g8f: 900\n"), std::string::npos) << out3.str();
  // Counting plays and takes back moves on the caller's position, which must come out unchanged.
  EXPECT_EQ(tp.pos.to_sfen(), SFEN_HIRATE);
  EXPECT_EQ(Search::perft(tp.pos, 2), 900u);

  // One reply per root move, then the total: each can go out under its own lock.
  std::vector<std::string> replies;
  Search::perft_divide(tp.pos, 2, [&](const std::string& r) { replies.push_back(r); });
  // Thirty root moves and one closing total.
  ASSERT_EQ(replies.size(), 31u);
  EXPECT_EQ(replies.front(), "1g1f: 30\n");
  EXPECT_EQ(replies.back(), "\nNodes searched: 900\n\n");
}

}  // namespace
