/*
 * Compares the codes of pairs of positions: the code must change with the pieces on the board,
 * either hand or the side to move, and stay the same when only the move number differs.
 */
#include "book/position_code.h"

#include "book_test_support.h"

namespace {

TEST(PositionCode, TellsPositionsApartByBoardHandsAndSideButNotByMoveNumber) {
  struct Case {
    const char *a, *b;
    bool same;
  };
  const Case cases[] = {
      {SFEN_HIRATE, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 9", true},
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "4k4/9/9/9/9/9/9/9/4K4 b G 30", true},
      // The hand of the side not to move, which the Apery key leaves out.
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "4k4/9/9/9/9/9/9/9/4K4 b Gs 1", false},
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "4k4/9/9/9/9/9/9/9/4K4 b g 1", false},
      {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "4k4/9/9/9/9/9/9/9/4K4 w G 1", false},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2P 1", "4k4/9/9/9/9/9/9/9/4K4 b 3P 1", false},
      {"4k4/9/9/9/4P4/9/9/9/4K4 b - 1", "4k4/9/9/9/4+P4/9/9/9/4K4 b - 1", false},
      {"4k4/9/9/9/4P4/9/9/9/4K4 b - 1", "4k4/9/9/9/4p4/9/9/9/4K4 b - 1", false},
      {"4k4/9/9/9/4P4/9/9/9/4K4 b - 1", "4k4/9/9/9/3P5/9/9/9/4K4 b - 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    TestPosition a(c.a), b(c.b);
    const Book::PositionCode code_a(a.pos), code_b(b.pos);
    EXPECT_EQ(code_a == code_b, c.same);
    // Equal codes must hash alike, or a hash table would miss a stored position. Different codes
    // may share a hash, so nothing is demanded of them.
    if (c.same) {
      EXPECT_EQ(Book::PositionCode::Hash()(code_a), Book::PositionCode::Hash()(code_b));
    }
  }
}

}  // namespace
