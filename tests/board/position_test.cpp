/*
 * Checks how a position is read from SFEN text, written back, hashed and printed. Most tests build
 * a TestPosition from a text and compare what its pos reports; that helper also holds the state
 * records and the node counter which set_from_sfen takes. Good texts must come back from to_sfen
 * in one normal form, while bad ones must be refused with a telling error. The key tests read hash
 * tables shared by the whole program, so a test that rebuilds them must leave the same contents
 * for the others.
 */
#include "board/position.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "board_test_support.h"

namespace {

struct RoundTrip {
  const char* input;
  const char* output;  // null: the same as the input
};

// Each text is read and written again. An output of its own marks input the reader accepts but the
// writer would not produce: "1P" comes back as "P", a missing move number as 0, and hands return
// in the fixed order with Black's pieces before White's.
const RoundTrip RoundTrips[] = {
    {SFEN_HIRATE, nullptr},
    // Hands are written rook, bishop, gold, silver, knight, lance, pawn.
    {SFEN_MATSURI, "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", nullptr},
    {"8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 124", nullptr},
    {"4k4/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1", nullptr},
    // A mate problem: no Black king, the rest of the pieces in White's hand.
    {"4k4/9/4P4/9/9/9/9/9/9 b GS2r2b3g3s4n4l17p 1", nullptr},
    {"9/9/9/9/9/9/9/9/9 b - 1", nullptr},
    // Promoted pawns may share a file; count 1 and a missing move number.
    {"8k/4+P4/4+P4/4P4/9/9/9/9/4K4 b 1P", "8k/4+P4/4+P4/4P4/9/9/9/9/4K4 b P 0"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 10p 123", "4k4/9/9/9/9/9/9/9/4K4 b 10p 123"},
    // Surrounding blanks and a trailing "moves" part are not the reader's concern.
    {"  4k4/9/9/9/9/9/9/9/4K4 w R 7 moves 7g7f", "4k4/9/9/9/9/9/9/9/4K4 w R 7"},
};

}  // namespace

TEST(PositionSfen, RoundTrips) {
  for (const RoundTrip& c : RoundTrips) {
    TestPosition t(c.input);
    EXPECT_EQ(t.pos.to_sfen(), c.output ? c.output : c.input);
  }
}

// Squares count down each file from file 1, so 5i is 4 * 9 + 8 = 44 and 5a is 4 * 9 + 0 = 36.
TEST(PositionSfen, StartPosition) {
  TestPosition t;
  EXPECT_EQ(t.pos.game_ply(), 1);
  EXPECT_EQ(t.pos.side_to_move(), Black);
  EXPECT_EQ(t.pos.king_square(Black), 44);
  EXPECT_EQ(t.pos.king_square(White), 36);
  EXPECT_EQ(t.pos.material(), 0);
  EXPECT_FALSE(t.pos.in_check());
}

// A board without kings is legal input. The check test must then answer false instead of working
// from SQ_NONE as if it were a square.
TEST(PositionSfen, EmptyBoardHasNoKings) {
  TestPosition t("9/9/9/9/9/9/9/9/9 w - 1");
  EXPECT_EQ(t.pos.king_square(Black), SQ_NONE);
  EXPECT_EQ(t.pos.king_square(White), SQ_NONE);
  EXPECT_FALSE(t.pos.in_check());
  EXPECT_TRUE(brute_force_legal_moves(t.pos).empty());
}

// The hand string splits into P, 0L, l, 2N, 10p and R. A count of 0 reads as one piece, two digits
// form one number, and the two colours may be mixed in any order.
TEST(PositionSfen, HandCounts) {
  TestPosition t("4k4/9/9/9/9/9/9/9/4K4 b P0Ll2N10pR 1");
  EXPECT_EQ(hand_count(t.pos.hand(Black), PAWN), 1);
  EXPECT_EQ(hand_count(t.pos.hand(Black), LANCE), 1);
  EXPECT_EQ(hand_count(t.pos.hand(Black), KNIGHT), 2);
  EXPECT_EQ(hand_count(t.pos.hand(Black), ROOK), 1);
  EXPECT_EQ(hand_count(t.pos.hand(White), LANCE), 1);
  EXPECT_EQ(hand_count(t.pos.hand(White), PAWN), 10);
}

namespace {

struct Malformed {
  const char* sfen;
  const char* reason;  // a word the error text must contain
};

// Each text is meant to fail on one rule, and the reason pins which one. A short rank inside the
// board reports "9 squares", but a short last rank reports "9 ranks". "2RR" adds up to three rooks
// in one hand, while "2B2b" passes for each hand and fails only on the total of four bishops.
const Malformed MalformedSfens[] = {
    {"", "9 ranks"},
    {"   ", "9 ranks"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNLL b - 1", "more than 9"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R2/LNSGKGSNL b - 1", "more than 9"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL/9 b - 1", "more than 9 ranks"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1 b - 1", "9 ranks"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R/LNSGKGSNL b - 1", "9 squares"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSN b - 1", "9 ranks"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNx b - 1", "unknown character"},
    {"lnsgkgsnl/1r5b1/ppppppppp/9/9/0/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "unknown character"},
    {"4k4/9/9/9/4+G4/9/9/9/4K4 b - 1", "'+G'"},
    {"4k4/9/9/9/4+K4/9/9/9/4K4 b - 1", "'+K'"},
    {"4k4/9/9/9/4++P4/9/9/9/4K4 b - 1", "'+'"},
    {"4k4/9/9/9/3P+/9/9/9/4K4 b - 1", "'+'"},
    {"4k4/9/9/9/4+4/9/9/9/4K4 b - 1", "'+'"},
    {"4k4/9/9/9/9/9/9/9/4K4 x - 1", "b or w"},
    {"4k4/9/9/9/9/9/9/9/4K4 black - 1", "b or w"},
    {"4k4/9/9/9/9/9/9/9/4K4 b K 1", "king in hand"},
    {"4k4/9/9/9/9/9/9/9/4K4 b k 1", "king in hand"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 19P 1", "too many"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 100P 1", "too many"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 5G 1", "too many"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 3b 1", "too many"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 2RR 1", "too many"},
    {"4k4/9/9/9/9/9/9/9/4K4 b P? 1", "unknown character"},
    {"4k4/9/9/9/9/9/9/9/4K4 b -P 1", "lone '-'"},
    {"4k4/9/9/9/9/9/9/9/3KK4 b - 1", "more than one black king"},
    {"3kk4/9/9/9/9/9/9/9/4K4 b - 1", "more than one white king"},
    {"P3k4/9/9/9/9/9/9/9/4K4 b - 1", "never move"},
    {"L3k4/9/9/9/9/9/9/9/4K4 b - 1", "never move"},
    {"4k4/N8/9/9/9/9/9/9/4K4 b - 1", "never move"},
    {"4k4/9/9/9/9/9/9/9/p3K4 b - 1", "never move"},
    {"4k4/9/9/9/9/9/9/n8/4K4 b - 1", "never move"},
    {"4k4/4P4/9/9/4P4/9/9/9/4K4 b - 1", "two black pawns on file 5"},
    {"4k4/9/p8/9/9/9/p8/9/4K4 w - 1", "two white pawns on file 9"},
    {"4k4/9/9/9/9/9/9/9/4K4 b 2B2b 1", "more pieces"},
    {"4k4/9/9/9/4B4/9/9/9/4K4 b Bb 1", "more pieces"},
    // Black to move while White's king stands attacked by Black's rook.
    {"4k4/9/9/9/4R4/9/9/9/4K4 b - 1", "not to move is in check"},
    {"4k4/4G4/9/9/9/9/9/9/4K4 b - 1", "not to move is in check"},
};

}  // namespace

// A refused text names the fault and leaves the position and the offered record untouched.
TEST(PositionSfen, MalformedTextsAreRefusedAndChangeNothing) {
  // One position serves the whole table, so damage done by any refused text would also show in the
  // cases after it.
  TestPosition t;
  const std::string sfen_before     = t.pos.to_sfen();
  const HashKey key_before          = t.pos.key();
  PositionState* const state_before = t.pos.state();
  for (const Malformed& c : MalformedSfens) {
    PositionState offered;
    // A fill of 0xA5 bytes makes a write to the offered record visible, even a write of zeros. The
    // copy in pattern is compared byte by byte, so padding counts too.
    std::memset(static_cast<void*>(&offered), 0xA5, sizeof offered);
    PositionState pattern;
    std::memcpy(static_cast<void*>(&pattern), &offered, sizeof offered);
    std::string error;
    EXPECT_FALSE(t.pos.set_from_sfen(c.sfen, &offered, &t.counter, &error)) << c.sfen;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.sfen << " -> " << error;
    EXPECT_EQ(std::memcmp(&offered, &pattern, sizeof offered), 0) << c.sfen;
    EXPECT_EQ(t.pos.to_sfen(), sfen_before);
    EXPECT_EQ(t.pos.key(), key_before);
    // The position must still point at its old record, not at the offered one, which goes away at
    // the end of this pass.
    EXPECT_EQ(t.pos.state(), state_before);
  }
}

// The reader must survive any bytes: random texts and mutations of good ones.
TEST(PositionSfen, ArbitraryBytesNeverBreakTheReader) {
  TestPosition t;
  // The fixed seed repeats the same 20000 texts on every run, so a failure can be reproduced.
  XorshiftRandom rng(77);
  const std::string alphabet = "0123456789+/-bwPLNSBRGKplnsbrgkx \t";
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds damage a good text and get deep into the reader; even rounds build a short text
    // from nothing.
    std::string text = i % 2 ? std::string(SFEN_MATSURI) : std::string();
    const int edits  = 1 + int(rng.next() % 6);
    for (int e = 0; e < edits; ++e) {
      // Every seventh round draws raw bytes, which can include zero bytes and values above 127;
      // the others stay within characters that SFEN texts use, plus a few near misses.
      const char ch = i % 7 ? alphabet[rng.next() % alphabet.size()] : char(rng.next());
      // An empty text has to take the insert branch, because the overwrite branch would compute a
      // remainder by size 0.
      if (text.empty() || rng.next() % 2)
        text.insert(rng.next() % (text.size() + 1), 1, ch);
      else
        text[rng.next() % text.size()] = ch;
    }
    PositionState st;
    std::string error;
    // Some damaged texts are still valid. Those must give a consistent state, and the text written
    // from them must read back to the same key.
    if (t.pos.set_from_sfen(text, &st, &t.counter, &error)) {
      expect_state_consistent(t.pos);
      TestPosition again(t.pos.to_sfen());
      EXPECT_EQ(again.pos.key(), t.pos.key()) << text;
    } else {
      EXPECT_FALSE(error.empty());
    }
    // An accepted text leaves the position using st, which ends with this pass, so the position is
    // put back on a record that lives as long as t. It also gives each round the same starting
    // point.
    ASSERT_TRUE(t.pos.set_from_sfen(SFEN_HIRATE, &t.states[0], &t.counter));
  }
}

TEST(PositionSfen, EveryReferencePositionIsAccepted) {
  // A new Position for each case keeps acceptance from depending on a text read earlier.
  for (const PerftCase& c : perft_reference()) {
    PositionState st;
    Position pos;
    NodeCounter counter;
    std::string error;
    EXPECT_TRUE(pos.set_from_sfen(c.sfen, &st, &counter, &error)) << error;
  }
}

// Fixed values: the keys must come out the same on every run and every build (the 32-bit
// deliverables included), so that a search repeats the same way everywhere.
TEST(PositionKeys, FixedValues) {
  // A change to the seed, the order of draws or the way keys are combined shows up here, even if
  // keys still agree with each other within one run.
  TestPosition start;
  EXPECT_EQ(start.pos.key(), 17078094204057285288ULL);
  TestPosition matsuri(SFEN_MATSURI);
  EXPECT_EQ(matsuri.pos.key(), 13910867881744251571ULL);
  // The first draw of the generator seeded with 20151225, bit 0 cleared.
  EXPECT_EQ(piece_square_keys[0][1], 10420518267145852568ULL);
  EXPECT_EQ(hand_piece_keys[White][GOLD], 4139028795745906040ULL);
}

// The three positions differ only in the side to move or in who holds the pawn. Changing the side
// flips bit 0 of the board key and nothing else; changing the holder leaves the board key alone
// and alters the hand key.
TEST(PositionKeys, SideBitAndHands) {
  TestPosition black("4k4/9/9/9/9/9/9/9/4K4 b P 1");
  TestPosition white("4k4/9/9/9/9/9/9/9/4K4 w P 1");
  TestPosition other_hand("4k4/9/9/9/9/9/9/9/4K4 b p 1");
  EXPECT_EQ(black.pos.board_key() & 1, 0u);
  EXPECT_EQ(white.pos.board_key() & 1, 1u);
  EXPECT_EQ(black.pos.board_key() ^ 1, white.pos.board_key());
  EXPECT_EQ(black.pos.board_key(), other_hand.pos.board_key());
  EXPECT_NE(black.pos.hand_key(), other_hand.pos.hand_key());
  // The table keys are all even, so bit 0 is the side to move alone.
  for (Square sq = 0; sq < 81; ++sq)
    for (Piece pc = 0; pc < 32; ++pc) EXPECT_EQ(piece_square_keys[sq][pc] & 1, 0u);
}

TEST(PositionKeys, RebuildingGivesTheSameKeys) {
  TestPosition t;
  const HashKey key = t.pos.key();
  // Rebuilding must restart the generator from its seed. If it went on from where it stopped, keys
  // taken before and after this call would no longer match.
  Position::init_hash_keys();
  TestPosition again;
  EXPECT_EQ(again.pos.key(), key);
}

// Nine board rows come first, then the hands, the side to move and the SFEN. Rows start at file 9
// and "^" marks White's pieces. Hands print pawns first and gold last, the reverse of the SFEN
// order.
TEST(PositionPrint, TwelveLinesEndingWithTheSfen) {
  TestPosition t(SFEN_MATSURI);
  std::ostringstream os;
  os << t.pos;
  const std::string text = os.str();
  std::istringstream lines(text);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all[0], "^香 口 口 口 口 口 口^桂^香");
  EXPECT_EQ(all[9], "先手 手駒 :  飛 金 , 後手 手駒 :  歩5 桂 銀 金");
  EXPECT_EQ(all[10], "手番 = 後手");
  EXPECT_EQ(all[11], "sfen " + t.pos.to_sfen());
}

TEST(PositionCommands, KeyAndSideTexts) {
  TestPosition t;
  std::ostringstream expected;
  expected << std::hex << t.pos.key();
  EXPECT_EQ(key_text(t.pos), expected.str());
  // The key is plain hexadecimal, with neither a "0x" prefix nor leading zeros.
  EXPECT_NE(key_text(t.pos)[0], '0');
  EXPECT_STREQ(side_text(t.pos), "black");
  TestPosition w(SFEN_MATSURI);
  EXPECT_STREQ(side_text(w.pos), "white");
}
