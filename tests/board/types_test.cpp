/*
 * Checks the basic value types: packed hands, piece and move texts, square numbering and the
 * random generator. Hands are built by hand_of from piece counts, and the write functions are
 * captured through string streams so that their exact text can be compared. Several cases pass
 * values outside the normal range, because the text functions must cope with those as well.
 */
#include "board/types.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string hand_text(Hand h) {
  std::ostringstream os;
  write_hand(os, h);
  return os.str();
}

std::string piece_text(Piece pc) {
  std::ostringstream os;
  write_piece(os, pc);
  return os.str();
}

// Adds one unit per piece, so a kind listed twice sums up. Nothing stops a count above
// hand_max_count from running into the next kind's bits; callers keep within it.
Hand hand_of(std::initializer_list<std::pair<PieceType, int>> counts) {
  Hand h = 0;
  for (auto [t, n] : counts) h += hand_unit[t] * uint32_t(n);
  return h;
}

}  // namespace

// A count is written only from two upwards, and each kind brings its own leading blank, so an
// empty hand gives an empty text.
TEST(Types, HandText) {
  EXPECT_EQ(hand_text(0), "");
  EXPECT_EQ(
      hand_text(hand_of(
          {{PAWN, 1}, {LANCE, 1}, {KNIGHT, 1}, {SILVER, 1}, {BISHOP, 1}, {ROOK, 1}, {GOLD, 1}})),
      " 歩 香 桂 銀 角 飛 金");
  EXPECT_EQ(hand_text(hand_of({{PAWN, 18}})), " 歩18");
  EXPECT_EQ(hand_text(hand_of({{PAWN, 2}, {ROOK, 1}})), " 歩2 飛");
}

TEST(Types, HandPresence) {
  EXPECT_EQ((0 + HAND_PRESENCE_ADD) & HAND_BORROW_MASK, 0u);
  EXPECT_EQ((hand_of({{GOLD, 1}}) + HAND_PRESENCE_ADD) & HAND_BORROW_MASK, 1u << 31);
  // Indexed by piece type. Adding HAND_PRESENCE_ADD carries a kind's count into its guard bit when
  // the count is at least 1, so the mask leaves one bit per kind held. Every count up to the
  // maximum must set that bit alone, without spilling into a neighbour.
  const int guard_bits[8] = {0, 5, 11, 15, 19, 22, 26, 31};
  for (PieceType t = PAWN; t <= GOLD; ++t)
    for (int n = 1; n <= hand_max_count[t]; ++n) {
      const Hand h = hand_of({{t, n}});
      EXPECT_EQ((h + HAND_PRESENCE_ADD) & HAND_BORROW_MASK, 1u << guard_bits[t]);
      EXPECT_EQ(hand_count(h, t), n);
      EXPECT_TRUE(hand_exists(h, t));
    }
}

// A hand dominates when it has at least as many of every kind. Two pawns against pawn and lance
// fails both ways: one side lacks the lance, the other the second pawn.
TEST(Types, HandDomination) {
  const Hand two_pawns  = hand_of({{PAWN, 2}});
  const Hand pawn_lance = hand_of({{PAWN, 1}, {LANCE, 1}});
  EXPECT_TRUE(hand_dominates(two_pawns, two_pawns));
  EXPECT_FALSE(hand_dominates(two_pawns, pawn_lance));
  EXPECT_FALSE(hand_dominates(pawn_lance, two_pawns));
  EXPECT_TRUE(hand_dominates(hand_of({{ROOK, 2}, {GOLD, 4}}), hand_of({{ROOK, 1}})));
  EXPECT_FALSE(hand_dominates(hand_of({{PAWN, 18}}), hand_of({{GOLD, 1}})));
}

TEST(Types, PieceText) {
  const std::pair<Piece, const char*> cases[] = {
      {NO_PIECE, "."}, {B_PAWN, "P"}, {B_PRO_PAWN, "+P"}, {W_PAWN, "p"},    {W_PRO_PAWN, "+p"},
      {B_KING, "K"},   {W_KING, "k"}, {16, "+."},         {B_DRAGON, "+R"}, {W_HORSE, "+b"}};
  for (auto [pc, text] : cases) EXPECT_EQ(piece_text(pc), text) << pc;
}

// Out-of-range values must still be handled: colour 5 prints like White, and unknown repetition
// states add no text, so rs keeps just "rep_draw".
TEST(Types, ColourAndRepetitionTexts) {
  std::ostringstream os;
  os << Black << White << Color(5);
  EXPECT_EQ(os.str(), "先手後手後手");
  EXPECT_EQ(repetition_state_text(rep_sup), "rep_sup");
  EXPECT_EQ(repetition_state_text(6), "");
  EXPECT_EQ(repetition_state_text(-1), "");
  std::ostringstream rs;
  rs << rep_draw;
  write_repetition_state(rs, 9);
  EXPECT_EQ(rs.str(), "rep_draw");
  EXPECT_EQ(piece_display_name(32), "^王");
  EXPECT_EQ(piece_display_name(0), " 口");
}

// Squares are file * 9 + rank from zero: 60 is 7g, 59 is 7f, 70 is 8h and 10 is 2b. Move(4 * 129)
// has 4 as both origin and destination, which is no move and gives an empty text.
TEST(Types, MoveTexts) {
  const std::pair<Move, const char*> cases[] = {
      {move_none, "none"},
      {move_null, "null"},
      {move_resign, "resign"},
      {move_win, "win"},
      {make_move_board(60, 59, B_PAWN), "7g7f"},
      {make_move_promote(70, 10, B_BISHOP), "8h2b+"},
      {make_move_drop(PAWN, 40, White), "P*5e"},
      {make_move_drop(GOLD, 37, Black), "G*5b"},
      {Move(4 * 129), ""},
  };
  for (auto [m, text] : cases) EXPECT_EQ(move_to_usi(m), text) << m;
  // Fields past the board still print, without reading outside any table.
  EXPECT_EQ(move_to_usi(Move(127 | 100 << 7)).size(), 4u);
  EXPECT_EQ(move_to_usi(Move(127 | 100 << 7 | MOVE_DROP)).size(), 4u);
}

TEST(Types, XorshiftSequence) {
  XorshiftRandom a(20151225), b(20151225);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next(), b.next());
  XorshiftRandom c(20151225);
  // The position key tables begin with this draw, so a change here changes their keys too.
  EXPECT_EQ(c.next(), 10420518267145852569ULL);
}

TEST(Types, SquareCoordinates) {
  EXPECT_EQ(file_of[80], 8);
  EXPECT_EQ(rank_of(80), 8);
  // SQ_NONE maps to file and rank 9, one past the last valid index of 8.
  EXPECT_EQ(file_of[SQ_NONE], 9);
  EXPECT_EQ(rank_of[SQ_NONE], 9);
  EXPECT_EQ(make_square(4, 0), 36);
  EXPECT_EQ(make_square(4, 8), 44);
}
