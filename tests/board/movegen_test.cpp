/*
 * Compares the move lists of the generators with expected lists written in USI text, order
 * included, so a changed order fails just as a missing move does. Most tests set up a position
 * from an SFEN string, run one generator through `generate`, turn the result into text with
 * `texts` and compare it with a `split` literal. The drop test instead builds its expected list by
 * a plain loop over squares, and the pawn helpers are checked against lookup tables or a
 * file-by-file loop. The last test covers the two text commands built on legal move generation.
 */
#include "board/movegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/movegen_emit.h"
#include "board_test_support.h"

namespace {

using Generator = ScoredMove* (*)(const Position&, ScoredMove*);

// Runs a generator on a fresh list. The generator writes from the given pointer and returns one
// past its last move, so that returned end, not the list object, bounds the copy. Order is kept,
// which the comparisons rely on.
std::vector<Move> generate(const Position& pos, Generator gen) {
  MoveList list;
  ScoredMove* end = gen(pos, list.begin());
  EXPECT_LE(end - list.begin(), MAX_MOVES);
  std::vector<Move> moves;
  for (ScoredMove* it = list.begin(); it != end; ++it) moves.push_back(it->move);
  return moves;
}

std::vector<std::string> texts(const std::vector<Move>& moves) {
  std::vector<std::string> out;
  for (Move m : moves) out.push_back(move_to_usi(m));
  return out;
}

std::vector<std::string> split(const std::string& words) {
  std::istringstream in(words);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(MoveGen, StartPositionOrder) {
  TestPosition tp;
  // Thirty moves: pawns by file, then lances, silvers and the rook, then golds and king together
  // by origin square (4i, 5i, 6i). Knights and the bishop are blocked by their own pawns. No move
  // here enters the promotion zone and nobody is in check, so the normal, legal and all variants
  // must give the same list.
  const std::vector<std::string> expected = split(
      "1g1f 2g2f 3g3f 4g4f 5g5f 6g6f 7g7f 8g8f 9g9f 1i1h 9i9h 3i3h 3i4h 7i6h 7i7h "
      "2h1h 2h3h 2h4h 2h5h 2h6h 2h7h 4i3h 4i4h 4i5h 5i4h 5i5h 5i6h 6i5h 6i6h 6i7h");
  EXPECT_EQ(texts(generate(tp.pos, MoveGen::generate_non_evasions)), expected);
  EXPECT_EQ(texts(generate(tp.pos, MoveGen::generate_legal)), expected);
  EXPECT_EQ(texts(generate(tp.pos, MoveGen::generate_legal_all)), expected);
  EXPECT_TRUE(generate(tp.pos, MoveGen::generate_captures_pawn_promotions).empty());
}

// Black to move in every case; `kind` selects the generator.
struct OrderCase {
  // Printed when the case fails, to tell the table rows apart.
  const char* what;
  const char* sfen;
  Generator gen;
  // Expected moves in generator order, separated by blanks.
  const char* moves;
};

TEST(MoveGen, PieceOrderAndPromotionRules) {
  // The normal variants leave out some plain moves that the "all" variants keep. For the lance on
  // 5e, normal gives 5b+ but not 5b, while "all" adds 5b; both keep plain 5c. Plain 5a appears in
  // neither, since a lance there could never move again. For the same reason the knight on 2d has
  // only promotions to rank b, while the one on 5e may also stay plain on rank c. The trailing 9i
  // moves are Black's king.
  const std::vector<OrderCase> cases = {
      {"pawn into the zone: promotion only (normal)", "4k4/9/9/4P4/9/9/9/9/K8 b - 1",
       MoveGen::generate_captures_pawn_promotions, "5d5c+"},
      {"pawn into the zone: promotion then plain (all)", "4k4/9/9/4P4/9/9/9/9/K8 b - 1",
       MoveGen::generate_captures_pawn_promotions_all, "5d5c+ 5d5c"},
      {"pawn into the zone is no quiet", "4k4/9/9/4P4/9/9/9/9/K8 b - 1",
       MoveGen::generate_quiets_all, "9i8h 9i8i 9i9h"},
      {"lance on rank 5 (normal)", "k8/9/9/9/4L4/9/9/9/K8 b - 1", MoveGen::generate_non_evasions,
       "5e5a+ 5e5b+ 5e5c+ 5e5c 5e5d 9i8h 9i8i 9i9h"},
      {"lance on rank 5 (all)", "k8/9/9/9/4L4/9/9/9/K8 b - 1", MoveGen::generate_quiets_all,
       "5e5a+ 5e5b+ 5e5c+ 5e5b 5e5c 5e5d 9i8h 9i8i 9i9h"},
      {"knight from rank 5 and rank 4", "k8/9/9/7N1/4N4/9/9/9/K8 b - 1",
       MoveGen::generate_non_evasions, "2d1b+ 2d3b+ 5e4c+ 5e4c 5e6c+ 5e6c 9i8h 9i8i 9i9h"},
      {"silver outside the zone: zone destinations first", "k8/9/9/4S4/9/9/9/9/K8 b - 1",
       MoveGen::generate_non_evasions, "5d4c+ 5d4c 5d5c+ 5d5c 5d6c+ 5d6c 5d4e 5d6e 9i8h 9i8i 9i9h"},
      {"bishop on rank 2: promotions only (normal)", "k8/7B1/9/9/9/9/9/9/K8 b - 1",
       MoveGen::generate_non_evasions,
       "2b1a+ 2b1c+ 2b3a+ 2b3c+ 2b4d+ 2b5e+ 2b6f+ 2b7g+ 2b8h+ 9i8h 9i8i 9i9h"},
      {"bishop on rank 2: promotion then plain (all)", "k8/7B1/9/9/9/9/9/9/K8 b - 1",
       MoveGen::generate_quiets_all,
       "2b1a+ 2b1a 2b1c+ 2b1c 2b3a+ 2b3a 2b3c+ 2b3c 2b4d+ 2b4d 2b5e+ 2b5e 2b6f+ 2b6f 2b7g+ "
       "2b7g 2b8h+ 2b8h 9i8h 9i8i 9i9h"},
  };
  for (const OrderCase& c : cases) {
    TestPosition tp(c.sfen);
    EXPECT_EQ(texts(generate(tp.pos, c.gen)), split(c.moves)) << c.what;
  }
}

// Captures pass over lances held back by an own piece ahead and look along a rook's rank only
// when it holds an enemy piece; neither may lose a capture.
TEST(MoveGen, CapturesNextToOwnPiecesAndTheEdge) {
  // Squares run down each file, so neighbouring numbers can lie on different files. In the first
  // case the lance on 2b is square 10 and its target 2a is 9; two steps on is 8, which is 1i,
  // where the own silver stands. A test for a blocker two squares ahead must not take that silver
  // for one. White's case mirrors it: 8h is 70, the target 8i is 71, and 72 is 9a.
  const std::vector<OrderCase> cases = {
      {"lance one rank short of the last, own piece across the edge two squares back",
       "k6g1/7L1/9/9/9/9/9/9/K7S b - 1", MoveGen::generate_captures_pawn_promotions, "2b2a+"},
      {"the same for White", "s7k/9/9/9/9/9/9/1l7/1G6K w - 1",
       MoveGen::generate_captures_pawn_promotions, "8h8i+"},
      {"lances held back by an own piece one or two squares ahead",
       "k8/9/p7p/9/9/9/P8/8P/L3K3L b - 1", MoveGen::generate_captures_pawn_promotions, ""},
      {"rook taking along its rank", "k8/9/9/9/p3R3p/9/9/9/K8 b - 1",
       MoveGen::generate_captures_pawn_promotions_all, "5e1e 5e9e"},
  };
  for (const OrderCase& c : cases) {
    TestPosition tp(c.sfen);
    EXPECT_EQ(texts(generate(tp.pos, c.gen)), split(c.moves)) << c.what;
  }
}

TEST(MoveGen, SlidersShareOneSetOrderedByOrigin) {
  // Rook on 1h (square 7), bishop on 7i (square 62), horse on 9h (square 79).
  TestPosition tp("k8/9/9/9/9/9/ppppppp2/+B7R/K1B6 b - 1");
  const std::vector<std::string> moves = texts(generate(tp.pos, MoveGen::generate_non_evasions));
  // Index of the first move whose text starts with the given origin; with no such move it is the
  // size of the list.
  auto first                           = [&](const std::string& prefix) {
    return std::find_if(moves.begin(), moves.end(),
                                                  [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }) -
           moves.begin();
  };
  EXPECT_LT(first("1h"), first("7i"));
  EXPECT_LT(first("7i"), first("9h"));
}

TEST(MoveGen, DropBands) {
  struct DropCase {
    const char* what;
    const char* sfen;
    Color side;
  };
  for (const DropCase& c :
       {DropCase{"lance and gold", "8k/9/9/9/9/9/9/9/K8 b LG 1", Black},
        DropCase{"knight and silver", "8k/9/9/9/9/9/9/9/K8 b NS 1", Black},
        DropCase{"silver only", "8k/9/9/9/9/9/9/9/K8 b S 1", Black},
        DropCase{"every type", "8k/9/9/9/9/9/9/9/K8 b RBGSNLP 1", Black},
        DropCase{"White, every type", "8k/9/9/9/9/9/9/9/K8 w rbgsnlp 1", White}}) {
    TestPosition tp(c.sfen);
    const Hand hand = tp.pos.hand(c.side);
    // The bands built square by square: last rank, second-last rank, the rest.
    std::vector<Move> expected;
    // Rank counted from the far edge as the dropping side sees it: 0 is the last rank, where pawns
    // and lances may not be dropped. For White, rank index 8 gives 0.
    auto rel_rank = [&](Square sq) { return c.side == Black ? rank_of[sq] : 8 - rank_of[sq]; };
    // Pawn drops come before all other drops. There are no pawns on these boards, so the last rank
    // is the only limit.
    if (hand_exists(hand, PAWN))
      for (Square sq : tp.pos.empties())
        if (rel_rank(sq) != 0) expected.push_back(make_move_drop(PAWN, sq, c.side));
    const PieceType order[] = {KNIGHT, LANCE, SILVER, GOLD, BISHOP, ROOK};
    // Only knights and lances have rank limits among these pieces, so the split into bands applies
    // just when one of them is in hand.
    const bool banded       = hand_exists(hand, KNIGHT) || hand_exists(hand, LANCE);
    for (int band = 0; band < 3; ++band)
      for (Square sq : tp.pos.empties()) {
        const int r = rel_rank(sq);
        // Band 0 takes rank 0, band 1 takes rank 1 and band 2 the rest: a square with r = 1 passes
        // only in the second round, one with r = 5 only in the third.
        if (banded && (band == 0 ? r != 0 : band == 1 ? r != 1 : r <= 1)) continue;
        // Without bands the first round already covers every empty square; further rounds would
        // repeat the drops.
        if (!banded && band > 0) continue;
        for (PieceType t : order) {
          if (!hand_exists(hand, t)) continue;
          if ((t == KNIGHT && r <= 1) || (t == LANCE && r == 0)) continue;
          expected.push_back(make_move_drop(t, sq, c.side));
        }
      }
    MoveList list;
    ScoredMove* end = c.side == Black
                          ? MoveGen::generate_drops<Black>(tp.pos, list.begin(), tp.pos.empties())
                          : MoveGen::generate_drops<White>(tp.pos, list.begin(), tp.pos.empties());
    std::vector<Move> got;
    for (ScoredMove* it = list.begin(); it != end; ++it) got.push_back(it->move);
    EXPECT_EQ(texts(got), texts(expected)) << c.what;
  }
}

// The gold on 5c guards 5b and also covers 4b and 6b, while the lances fill 4a and 6a and cannot
// move sideways or back to take the pawn. A pawn drop that mates is illegal in shogi, so 5b must
// be missing.
TEST(MoveGen, PawnDropRules) {
  // White lances beside the king on 5a, a Black gold on 5c: P*5b would mate.
  TestPosition tp("3lkl3/9/4G4/9/9/9/9/P8/K8 b P 1");
  const std::vector<std::string> moves = texts(generate(tp.pos, MoveGen::generate_legal_all));
  int pawn_drops                       = 0;
  for (const std::string& m : moves)
    if (m.rfind("P*", 0) == 0) {
      ++pawn_drops;
      EXPECT_NE(m, "P*5b");
      // In a drop text such as P*5b, index 2 is the file and index 3 the rank.
      EXPECT_NE(m[2], '9') << m;  // file 9 holds a Black pawn
      EXPECT_NE(m[3], 'a') << m;
    }
  // Files 1-8, ranks b-i, less the occupied 5c and the mating 5b.
  EXPECT_EQ(pawn_drops, 8 * 8 - 2);

  // Without the gold the king takes the pawn: the drop is generated.
  TestPosition free_king("3lkl3/9/9/9/9/9/9/P8/K8 b P 1");
  const std::vector<std::string> free_moves =
      texts(generate(free_king.pos, MoveGen::generate_legal_all));
  EXPECT_NE(std::find(free_moves.begin(), free_moves.end(), "P*5b"), free_moves.end());
}

TEST(MoveGen, Evasions) {
  // Double check by a rook and a bishop: king moves only.
  TestPosition dbl("4k4/9/9/9/8b/9/9/9/r3K4 b G 1");
  // The checks below mean nothing unless both the rook on 9i and the bishop on 1e attack the king.
  // One drop or block cannot stop both lines, so the gold in hand must stay unused.
  ASSERT_TRUE(dbl.pos.checkers().more_than_one());
  const std::vector<Move> king_only = generate(dbl.pos, MoveGen::generate_evasions_all);
  EXPECT_FALSE(king_only.empty());
  for (Move m : king_only) EXPECT_EQ(type_of(moved_piece_after(m)), KING) << move_to_usi(m);

  // A distant rook check on the file: king moves (not onto the file behind the king), the
  // gold's blocks, then drops between.
  TestPosition single("4r4/9/9/9/9/9/5G3/9/4K4 b S 1");
  ASSERT_TRUE(single.pos.in_check());
  // 5h is no king move because it is still on the rook's file. The gold on 4g reaches 5f and 5g
  // but not 5h, as golds do not step diagonally backwards. The silver can be dropped on all seven
  // squares between 5a and 5i.
  EXPECT_EQ(texts(generate(single.pos, MoveGen::generate_evasions)),
            split("5i4h 5i4i 5i6h 5i6i 4g5f 4g5g S*5b S*5c S*5d S*5e S*5f S*5g S*5h"));

  // A contact check gives no drops.
  TestPosition contact("4k4/9/9/9/9/9/9/4g4/4K4 b S 1");
  // The gold on 5h touches the king on 5i, so there is no square between them to drop on.
  for (Move m : generate(contact.pos, MoveGen::generate_evasions))
    EXPECT_FALSE(is_drop(m)) << move_to_usi(m);
}

TEST(MoveGen, CheckGeneratorOrder) {
  // With the silver on 5e, only moves off the file uncover the rook, so 5e5d is absent. From 5c
  // the silver also checks by itself on 5b, and those moves come last. The lance takes on 5c
  // without promoting, because a promoted lance there moves like a gold and would not reach the
  // king on 5a.
  const std::vector<OrderCase> cases = {
      {"silver uncovering the rook", "4k4/9/9/9/4S4/9/9/9/K3R4 b - 1", MoveGen::generate_checks_all,
       "5e4d 5e4f 5e6d 5e6f"},
      {"silver off the line, then its own checks on the line", "4k4/9/4S4/9/9/9/9/9/K3R4 b - 1",
       MoveGen::generate_checks_all, "5c4b+ 5c4b 5c4d+ 5c4d 5c6b+ 5c6b 5c6d+ 5c6d 5c5b+ 5c5b"},
      {"silver on 4d against the king on 5b: promotions first", "9/4k4/9/5S3/9/9/9/9/K8 b - 1",
       MoveGen::generate_quiet_checks, "4d4c+ 4d5c+ 4d4c 4d5c"},
      {"lance takes the lone shield", "4k4/9/4p4/9/4L4/9/9/9/K8 b - 1",
       MoveGen::generate_checks_all, "5e5c"},
      {"no capture among quiet checks", "4k4/9/4p4/9/4L4/9/9/9/K8 b - 1",
       MoveGen::generate_quiet_checks_all, ""},
      {"two pieces shield the king from the lance", "4k4/4g4/4p4/9/4L4/9/9/9/K8 b - 1",
       MoveGen::generate_checks_all, ""},
      {"no pawn-drop check on a file with an own pawn", "4k4/9/9/9/4P4/9/9/9/K8 b P 1",
       MoveGen::generate_checks_all, ""},
      {"bishop checking from the zone: the horse alone (normal)", "4k4/9/9/9/9/9/9/1B7/K8 b - 1",
       MoveGen::generate_quiet_checks, "8h3c+"},
      {"bishop checking from the zone: horse, then bishop (all)", "4k4/9/9/9/9/9/9/1B7/K8 b - 1",
       MoveGen::generate_quiet_checks_all, "8h3c+ 8h3c"},
  };
  for (const OrderCase& c : cases) {
    TestPosition tp(c.sfen);
    const std::vector<std::string> got = texts(generate(tp.pos, c.gen));
    EXPECT_EQ(got, split(c.moves)) << c.what;
  }

  // Checking drops come by type: pawn, lance, knight, silver, gold, bishop, rook.
  TestPosition drops("4k4/9/9/9/9/9/9/9/K8 b RBGSNLP 1");
  // Collects the first letter of each move, skipping repeats in a row: P*, L*, L* would give PL. A
  // type that came back later would add a second letter and fail the comparison.
  std::string kinds;
  for (const std::string& m : texts(generate(drops.pos, MoveGen::generate_quiet_checks)))
    if (kinds.empty() || kinds.back() != m[0]) kinds += m[0];
  EXPECT_EQ(kinds, "PLNSGBR");
}

// A pawn on its last rank must never be pushed round onto the next file, whatever the
// set holds: the result is each pawn's own forward square.
TEST(MoveGen, PawnPushesNeverWrap) {
  init_board_once();
  // Includes the edge squares, where a bare shift by one would leave the file: Black's pawn on 2a
  // is square 9, and 8 is 1i.
  for (Square sq = 0; sq < 81; ++sq) {
    EXPECT_EQ(MoveGen::detail::pawn_pushes<Black>(SquareBB[sq]), PawnEffectBB[sq][Black]) << sq;
    EXPECT_EQ(MoveGen::detail::pawn_pushes<White>(SquareBB[sq]), PawnEffectBB[sq][White]) << sq;
  }
}

// Two pawns on one file must mark that file alone.
TEST(MoveGen, PawnFilesWithAnyPawnSet) {
  init_board_once();
  // A fixed seed makes each run test the same sets.
  XorshiftRandom rng(5);
  for (int i = 0; i < 20000; ++i) {
    // Masking with ALL_BB keeps only bits that are board squares. The sets are dense enough to put
    // several pawns on one file often, which legal positions never have for one side.
    const Bitboard pawns(rng.next() & rng.next() & ALL_BB.p[0], rng.next() & ALL_BB.p[1]);
    Bitboard expected;
    for (int f = 0; f < 9; ++f)
      if (pawns & FILE_BB[f]) expected |= FILE_BB[f];
    // Stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(MoveGen::detail::pawn_files(pawns), expected);
  }
  // Squares 7 and 8 are 1h and 1i, at the end of file 1, where a carry could spill into file 2.
  const Bitboard two_on_file_1 = SquareBB[7] | SquareBB[8];
  EXPECT_EQ(MoveGen::detail::pawn_files(two_on_file_1), FILE_BB[0]);
}

TEST(MoveGen, MovesAndMatedCommands) {
  TestPosition start;
  std::ostringstream moves, mated;
  MoveGen::write_legal_moves(moves, start.pos);
  MoveGen::write_mated(mated, start.pos);
  EXPECT_EQ(moves.str().substr(0, 10), "1g1f 2g2f ");
  // Every move is followed by a blank, the last one too, and then one line break ends the list.
  EXPECT_EQ(moves.str().substr(moves.str().size() - 7), " 6i7h \n");
  EXPECT_EQ(split(moves.str()).size(), 30u);
  EXPECT_EQ(mated.str(), "0\n");

  // White's king on 1a with a Black gold on 1b guarded by a silver: mated.
  TestPosition mate("8k/8G/7S1/9/9/9/9/9/K8 w - 1");
  // The gold also covers 2a and 2b, so the king has no flight square, and White has nothing else
  // to take the gold with.
  std::ostringstream none, yes;
  MoveGen::write_legal_moves(none, mate.pos);
  MoveGen::write_mated(yes, mate.pos);
  EXPECT_EQ(none.str(), "\n");
  EXPECT_EQ(yes.str(), "1\n");
}

}  // namespace
