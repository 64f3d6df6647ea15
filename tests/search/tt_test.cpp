/*
 * Checks how the transposition table finds, keeps, replaces and ages entries, and how mate scores
 * are converted on the way in and out. The tests work on the shared table TT: probe returns a slot
 * and says whether it holds the key, and the caller then stores into that slot. A cluster has
 * three slots, and TT.generation, which moves in steps of 8, tells the entries of the current
 * search from older ones. Because TT outlives a test, it is emptied before use.
 */
#include "search/tt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// Keys that share bits 0..32 land in one cluster; the top 16 bits tell them apart.
HashKey key_in_cluster(uint64_t base, uint16_t check) { return (uint64_t(check) << 48) | base; }

class TTTest : public ::testing::Test {
 protected:
  // Resizing to the present size keeps the contents, so the detour through 2 is what drops the
  // entries of an earlier test. The generation outlives a test too and is reset by hand.
  void SetUp() override {
    TT.resize(2);  // a fresh size: the memory comes zeroed
    TT.resize(1);
    TT.generation = 0;
  }
};

TEST_F(TTTest, OneMegabyteHoldsThirtyTwoThousandClusters) {
  // 1048576 bytes / 32768 clusters = 32 bytes each, so with the start aligned to 64 a pair of
  // clusters fills one 64-byte block.
  EXPECT_EQ(TT.cluster_count, 32768u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(TT.table) % 64, 0u);
}

TEST_F(TTTest, StoreThenProbeFindsTheEntry) {
  const HashKey key = key_in_cluster(0x1234'5678'9abcULL, 0xBEEF);
  // Starts as true, so the check below shows that probe itself writes false on a miss.
  bool found        = true;
  TTSlot* slot      = TT.probe(key, found);
  EXPECT_FALSE(found);
  slot->store(key, 123, 2, 7, 0x1234, -55);

  TTSlot* again = TT.probe(key, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(again, slot);
  EXPECT_EQ(again->value(), 123);
  EXPECT_EQ(again->eval(), -55);
  EXPECT_EQ(again->bound(), 2);
  EXPECT_EQ(again->depth(), 7);
  EXPECT_EQ(again->move(), 0x1234);
}

TEST_F(TTTest, SideToMoveBitPicksTheOtherClusterOfAPair) {
  const HashKey key = key_in_cluster(0x5555'0000ULL, 0x0101);
  bool found;
  TT.probe(key, found)->store(key, 1, 3, 1, 0, 0);
  TT.probe(key ^ 1, found);
  EXPECT_FALSE(found);
  TTSlot* black = TT.probe(key, found);
  TTSlot* white = TT.probe(key ^ 1, found);
  // Both probes return the first slot of their cluster, so the distance is one cluster of 32
  // bytes. Either one may come first, hence abs.
  EXPECT_EQ(std::abs(reinterpret_cast<char*>(white) - reinterpret_cast<char*>(black)), 32);
}

TEST_F(TTTest, KeyWithZeroTopBitsIsNeverFound) {
  // Zeroed memory also has 0 as its check bits, so such an entry cannot be told from an empty slot
  // and probe reports a miss even right after the store.
  const HashKey key = key_in_cluster(0x42, 0);
  bool found;
  TT.probe(key, found)->store(key, 5, 3, 5, 0x10, 0);
  TT.probe(key, found);
  EXPECT_FALSE(found);
}

TEST_F(TTTest, StoreKeepsMoveAndDeeperBoundUnlessExact) {
  const HashKey key = key_in_cluster(0x777, 0x0A0A);
  bool found;
  TTSlot* slot = TT.probe(key, found);
  // For the same key a bound replaces the stored one only if its depth + 4 exceeds the stored
  // depth of 12: 8 + 4 = 12 does not, 9 + 4 = 13 does. The move is handled apart from this: a move
  // of 0 never erases a known one.
  slot->store(key, 100, 2, 12, 0x0321, 0);

  slot->store(key, 50, 1, 4, 0, 0);  // shallower bound: value stays, no move keeps the move
  EXPECT_EQ(slot->value(), 100);
  EXPECT_EQ(slot->depth(), 12);
  EXPECT_EQ(slot->move(), 0x0321);

  slot->store(key, 58, 1, 8, 0, 0);  // 4 plies shallower: kept
  EXPECT_EQ(slot->value(), 100);
  slot->store(key, 60, 1, 9, 0x0456, 0);  // 3 plies shallower: overwritten
  EXPECT_EQ(slot->value(), 60);
  EXPECT_EQ(slot->move(), 0x0456);

  slot->store(key, 70, 3, 1, 0, 0);  // an exact result always overwrites
  EXPECT_EQ(slot->value(), 70);
  EXPECT_EQ(slot->depth(), 1);
  EXPECT_EQ(slot->move(), 0x0456);
}

TEST_F(TTTest, ReplacementTakesOlderAndShallowerEntriesFirst) {
  const uint64_t base = 0x9999;
  bool found;
  struct Fill {
    uint16_t check;
    Depth depth;
    uint8_t generation;
  };
  struct Case {
    const char* name;
    Fill fills[3];
    uint8_t now;
    int victim;
  };
  // The slot with the lowest depth after a deduction for age is taken. In the third case the
  // depths 10, 4 and 11 count as 10, 4 and 11 - 8 = 3, so the deepest entry goes. In the last, 32
  // steps of 8 make 256, which is 0 again in a uint8_t, so the old entries look current.
  const Case cases[] = {
      {"shallowest", {{1, 10, 0}, {2, 3, 0}, {3, 7, 0}}, 0, 1},
      {"tie goes to the earlier slot", {{1, 5, 0}, {2, 5, 0}, {3, 5, 0}}, 0, 0},
      {"one search older weighs 8 plies", {{1, 10, 8}, {2, 4, 8}, {3, 11, 0}}, 8, 2},
      {"32 searches later the age wraps", {{1, 10, 0}, {2, 4, 0}, {3, 11, 0}}, 0, 1},
  };
  for (const Case& c : cases) {
    TT.resize(2);
    TT.resize(1);
    TTSlot* slots = nullptr;
    for (const Fill& f : c.fills) {
      // Set before the store, which stamps the entry with the generation of that moment.
      TT.generation   = f.generation;
      const HashKey k = key_in_cluster(base, f.check);
      TTSlot* s       = TT.probe(k, found);
      // The first probe of an empty cluster returns its first slot, the base for the victim's
      // index below.
      if (!slots) slots = s;
      s->store(k, 0, 2, f.depth, 0, 0);
    }
    TT.generation  = c.now;
    TTSlot* victim = TT.probe(key_in_cluster(base, 0x7777), found);
    EXPECT_FALSE(found) << c.name;
    EXPECT_EQ(victim - slots, c.victim) << c.name;
  }
}

TEST_F(TTTest, ProbeRefreshesTheGenerationOfAHit) {
  const HashKey key = key_in_cluster(0x31, 0x2222);
  bool found;
  TT.probe(key, found)->store(key, 0, 2, 3, 0, 0);
  // The entry is now five searches old; the hit below must restamp it with 40 and leave its bound
  // alone.
  for (int i = 0; i < 5; ++i) TT.generation += 8;
  TTSlot* slot = TT.probe(key, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(slot->bound(), 2);
  EXPECT_EQ(TT.fill_permille(), 1);  // 1 of 999 sampled slots now carries generation 40
}

TEST_F(TTTest, FillPermilleCountsCurrentGenerationOnly) {
  TT.generation = 8;
  EXPECT_EQ(TT.fill_permille(), 0);
  TT.generation = 0;
  EXPECT_EQ(TT.fill_permille(), 1000);  // empty slots carry generation 0
  TT.generation = 16;
  // The sample is 333 clusters of 3 slots, 999 in all. Filling them by index makes 999 * 1000 /
  // 999 = 1000.
  for (uint64_t c = 0; c < 333; ++c)
    for (TTSlot& s : TT.table[c].slot) s.store(key_in_cluster(c, 1), 0, 1, 0, 0, 0);
  EXPECT_EQ(TT.fill_permille(), 1000);
}

TEST_F(TTTest, ResizeKeepsContentsOnlyAtTheSameSize) {
  const HashKey key = key_in_cluster(0x4444, 0x1357);
  bool found;
  TT.probe(key, found)->store(key, 9, 3, 2, 0, 0);
  TT.resize(1);
  TT.probe(key, found);
  EXPECT_TRUE(found);
  TT.resize(2);
  TT.probe(key, found);
  EXPECT_FALSE(found);
}

TEST(TTValueConversion, MateScoresAreRelativeToTheNode) {
  struct Case {
    Value v;
    int ply;
    Value to_tt, from_tt;
  };
  // Scores beyond 31872 on either side move away from zero by the ply when stored and back towards
  // it when read: 31873 at ply 5 is stored as 31878, and 31873 read at ply 5 gives 31868. 31872
  // itself is still an ordinary score. Both columns start from v, so this is no round trip.
  const Case cases[] = {
      {0, 5, 0, 0},
      {31872, 5, 31872, 31872},
      {31873, 5, 31878, 31868},
      {-31873, 5, -31878, -31868},
      {32000 - 3, 3, 32000, 31994},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_to_tt(c.v, c.ply), c.to_tt) << c.v;
    EXPECT_EQ(value_from_tt(c.v, c.ply), c.from_tt) << c.v;
  }
  EXPECT_EQ(value_from_tt(value_none, 7), value_none);
}

}  // namespace

namespace {

// Search threads probe and store the same clusters at once without a lock; a hit may mix
// fields of two writes, but every access is defined (the sanitizer build checks).
TEST(TTThreaded, ConcurrentProbesAndStoresStayDefined) {
  TT.resize(2);
  TT.resize(1);
  auto worker = [](uint16_t salt) {
    bool found;
    for (int i = 0; i < 20000; ++i) {
      // The check bits run from 1 to 7, since 0 would never be found. The move takes the same
      // values, so a hit may show any thread's move but none above 7.
      const HashKey key = key_in_cluster(uint64_t(i % 64) * 2, uint16_t(1 + (i + salt) % 7));
      TTSlot* slot      = TT.probe(key, found);
      if (found) {
        EXPECT_LE(slot->move(), 7);
      }
      slot->store(key, i % 100, 1 + i % 3, i % 20, 1 + (i + salt) % 7, 0);
    }
  };
  std::thread a(worker, 0), b(worker, 3), c(worker, 5);
  a.join();
  b.join();
  c.join();
}

}  // namespace
