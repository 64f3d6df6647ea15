#include "board/position.h"

#include <gtest/gtest.h>

#include "board_test_support.h"

TEST(PositionSfen, StartPositionRoundTrip) {
  TestPosition t;
  EXPECT_EQ(t.pos.to_sfen(), SFEN_HIRATE);
  EXPECT_EQ(t.pos.king_square(Black), 44);
  EXPECT_EQ(t.pos.king_square(White), 36);
}
