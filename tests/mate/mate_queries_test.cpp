// The king-flight and attack queries the mate-in-one detector relies on.
#include "mate/mate_queries.h"

#include <gtest/gtest.h>

#include "../board/board_test_support.h"
#include "mate_positions.h"

namespace {

Square sq(const char* s) { return make_square(s[0] - '1', s[1] - 'a'); }

Bitboard squares(std::initializer_list<const char*> names) {
  Bitboard b;
  for (const char* n : names) b |= SquareBB[sq(n)];
  return b;
}

}  // namespace

// White's king on 1a has the neighbours 2a, 1b and 2b.
TEST(MateQueries, KingFlight) {
  struct Case {
    const char* sfen;
    const char* ignore;  // nullptr: no square
    const char* to;
    std::initializer_list<const char*> avoid;
    bool flight, flight_or_capture;
  };
  const Case cases[] = {
      // Every neighbour is `to` or covered by the checker.
      {"8k/9/9/9/9/9/9/9/4K4 b - 1", nullptr, "1b", {"2a", "2b"}, false, true},
      // ... or holds one of the king's own pieces.
      {"7gk/9/9/9/9/9/9/9/4K4 b - 1", nullptr, "1b", {"2b"}, false, true},
      // 2b is attacked only by the gold on 3c, the checking piece itself.
      {"8k/9/6G2/9/9/9/9/9/4K4 b - 1", "3c", "1b", {"2a"}, true, true},
      {"8k/9/6G2/9/9/9/9/9/4K4 b - 1", nullptr, "1b", {"2a"}, false, true},
      // The checker on 1b is taken although the king's own pawn still stands there.
      {"8k/8p/9/9/9/9/9/9/4K4 b - 1", nullptr, "1b", {"1b", "2a", "2b"}, false, true},
      // A gold behind the checker covers it.
      {"8k/9/7G1/9/9/9/9/9/4K4 b - 1", nullptr, "1b", {"2a", "2b"}, false, false},
      // The silver on 3a steps to 3b, uncovering the rook: lifted off 2a, the
      // king no longer shields 1a; the silver itself can be taken.
      {"4R1Sk1/9/8G/9/9/9/9/9/4K4 b - 1", "3a", "3b", {"3a", "2a", "4a"}, false, true},
  };
  for (const Case& c : cases) {
    TestPosition tp(c.sfen);
    const Square ignore  = c.ignore ? sq(c.ignore) : SQ_NONE;
    const Bitboard avoid = squares(c.avoid);
    const Position& pos  = tp.pos;
    // As the detector calls them: the checking piece's origin vacated.
    const Bitboard occ = pos.pieces().and_not(SquareBB[ignore]);
    EXPECT_EQ(pos.king_has_flight(White, ignore, sq(c.to), avoid, occ), c.flight) << c.sfen;
    EXPECT_EQ(pos.king_has_flight_or_capture(White, ignore, sq(c.to), avoid, occ),
              c.flight_or_capture)
        << c.sfen;
  }
}

// On the enemy king's neighbours the near-king effects are exactly the squares
// some piece attacks, also with one piece left out (pawns never are).
TEST(MateQueries, EffectsNearKingAreExactAroundTheKing) {
  init_board_once();
  mate_test::MatePositionGenerator gen(4242, 1);
  for (int done = 0; done < 3000;) {
    Position pos;
    PositionState st;
    if (!pos.set_from_sfen(mate_test::to_sfen(gen.next()), &st, nullptr)) continue;
    ++done;
    const Color us      = pos.side_to_move();
    const Square k      = pos.king_square(~us);
    const Bitboard& occ = pos.pieces();
    for (Square left_out : {SQ_NONE, pos.by_color(us).lsb()}) {
      const Bitboard ignored =
          type_of(pos.piece_on(left_out)) == PAWN ? ZERO_BB : SquareBB[left_out];
      const Bitboard e = us == Black ? pos.effects_near_king<Black>(left_out, occ)
                                     : pos.effects_near_king<White>(left_out, occ);
      for (Square n : KingEffectBB[k])
        EXPECT_EQ(e.test(n), bool(pos.attackers_of_square(us, n, occ).and_not(ignored)))
            << pos.to_sfen() << " square " << n;
    }
  }
}
