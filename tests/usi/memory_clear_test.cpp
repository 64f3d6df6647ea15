/*
 * Checks that memory_slice cuts a block into n adjoining parts without losing the remainder, and
 * that memory_clear zeroes a table to its last byte.
 */
#include "usi/memory_clear.h"

#include <gtest/gtest.h>

#include <vector>

#include "usi/options.h"

namespace {

TEST(MemoryClear, SlicesGiveTheRemainderToTheLast) {
  struct Case {
    std::size_t size, n;
    // 10 / 4 = 2, so three slices get 2 bytes and the last gets 10 - 6 = 4. With fewer bytes than
    // slices, 3 / 4 = 0 leaves all but the last empty.
    std::vector<std::size_t> offsets, lengths;
  } cases[] = {
      {10, 4, {0, 2, 4, 6}, {2, 2, 2, 4}},
      {10, 1, {0}, {10}},
      {3, 4, {0, 0, 0, 0}, {0, 0, 0, 3}},
      {16, 4, {0, 4, 8, 12}, {4, 4, 4, 4}},
  };
  for (const auto& c : cases)
    for (std::size_t i = 0; i < c.n; ++i) {
      MemorySlice s = memory_slice(c.size, c.n, i);
      EXPECT_EQ(s.offset, c.offsets[i]) << c.size << "/" << c.n << " slice " << i;
      EXPECT_EQ(s.length, c.lengths[i]) << c.size << "/" << c.n << " slice " << i;
    }
}

TEST(MemoryClearThreaded, ZeroesTheWholeTable) {
  const UsiOption saved = Options["Threads"];
  // Puts a whole option in place, so the value is there although this test registers no options.
  Options["Threads"]    = UsiOption(int64_t(3), 1, 512);
  // 1001 is no multiple of 3, so a lost remainder would leave 0xAB bytes at the end. The size
  // prints as 0 MB because it is rounded down.
  std::vector<unsigned char> table(1001, 0xAB);
  testing::internal::CaptureStdout();
  memory_clear("Hash", table.data(), table.size());
  const std::string out = testing::internal::GetCapturedStdout();
  Options["Threads"]    = saved;
  EXPECT_EQ(out,
            "info string Hash Clear begin , Hash size =  0[MB]\n"
            "info string Hash Clear done.\n");
  for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], 0) << i;
}

}  // namespace
