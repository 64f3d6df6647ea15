/*
 * Checks that a binary Apery book is read into entries that can be looked up by position. The
 * tests compute keys with their own copy of the key rule, pack records into bytes, write them as
 * "book.bin" and load that through BookDb, so a wrong key in the loader shows up as a failed
 * lookup. Later cases feed it broken records, cut-off files and random bytes. The last test runs
 * the whole engine on such a book.
 */
#include "book/apery_book.h"

#include <random>

#include "../support/engine_process.h"
#include "book/book_db.h"
#include "book_test_support.h"
#include "usi/usi_text.h"

namespace {

// The C++ standard fixes this value for a default-seeded generator. The key tables are drawn from
// the same generator, so they hold only if it passes.
TEST(AperyKeys, MersenneTwisterGivesItsStandardTenThousandthNumber) {
  std::mt19937_64 mt;
  mt.discard(9999);
  EXPECT_EQ(mt(), 9981545732273789042ULL);
}

// The key rule as the Apery format defines it, drawn in its own order: pieces by code and
// square (code 0 drawn but unused), then hand rows pawn, lance, knight, silver, gold,
// bishop, rook by count 0..18, then the turn.
struct AperyKeyRule {
  uint64_t piece[31][81];
  uint64_t hand[7][19];
  uint64_t turn;
  // The order of draws is part of the format: 31 * 81 = 2511 piece keys, 7 * 19 = 133 hand keys,
  // then the turn as draw 2645. Skipping the unused row for code 0 would shift every later key.
  AperyKeyRule() {
    std::mt19937_64 mt;
    for (auto& row : piece)
      for (uint64_t& k : row) k = mt();
    for (auto& row : hand)
      for (uint64_t& k : row) k = mt();
    turn = mt();
  }
  // Only the hand of the side to move enters the key. A count of 0 has a key of its own, so even
  // an empty hand mixes in seven values. The rows put gold before bishop and rook, unlike the
  // order in which hands are printed.
  uint64_t key(const Position& pos) const {
    uint64_t k = 0;
    for (Square sq = 0; sq < 81; ++sq)
      if (pos.piece_on(sq)) k ^= piece[pos.piece_on(sq)][sq];
    const PieceType rows[7] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};
    const Hand h            = pos.hand(pos.side_to_move());
    for (int r = 0; r < 7; ++r) k ^= hand[r][hand_count(h, rows[r])];
    return pos.side_to_move() == White ? k ^ turn : k;
  }
};

struct Record {
  uint64_t key;
  uint16_t move, count;
  int32_t score;
};

// Packs each record into 8 + 2 + 2 + 4 = 16 bytes, lowest byte first. Shifting the bytes out one
// by one makes the result independent of the host's byte order and struct padding. A score of -20
// becomes EC FF FF FF.
std::string record_bytes(const std::vector<Record>& records) {
  std::string bytes;
  auto put = [&](uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes += char((v >> (8 * i)) & 0xFF);
  };
  for (const Record& r : records) {
    put(r.key, 8);
    put(r.move, 2);
    put(r.count, 2);
    put(uint32_t(r.score), 4);
  }
  return bytes;
}

// Destination in bits 0 to 6, origin from bit 7, promotion in bit 14. For 7g7f that is 59 | 60 <<
// 7 = 7739.
uint16_t board_move(Square from, Square to, bool promote = false) {
  return uint16_t(to | from << 7 | (promote ? 0x4000 : 0));
}
// A drop stores 80 plus the piece type in place of the origin, just above the last square, 80.
uint16_t drop_move(PieceType t, Square to) { return uint16_t(to | (80 + t) << 7); }

// Takes a file from 1 to 9 and a rank from 'a' to 'i': 7g is 6 * 9 + 6 = 60.
constexpr Square sq(int file, char rank) { return Square((file - 1) * 9 + (rank - 'a')); }

struct AperyBookTest : testing::Test {
  void SetUp() override { init_book_tests_once(); }
  // Loads the records as "book.bin" into db.
  void load(const std::string& bytes) {
    path = folder.write("book.bin", bytes);
    // Capturing must start before the load to catch its message. A failed ASSERT here leaves only
    // this helper, and the calling test goes on.
    CapturedOutput out;
    ASSERT_EQ(db.load_file(path, false), 0);
    EXPECT_EQ(out.str(), "info string read book done.\n");
  }
  SharedBookEntries lookup(const std::string& sfen) {
    TestPosition tp(sfen);
    return db.lookup(tp.pos);
  }
  ScratchFolder folder;
  std::string path;
  BookDb db;
  AperyKeyRule rule;
};

const char after_7g7f[]     = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
const char after_3c3d[]     = "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3";
const char bishops_traded[] = "lnsgkg1nl/1r5s1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL b Bb 5";
const char kings_gold[]     = "4k4/9/9/9/9/9/9/9/4K4 b G 1";
const char kings_gold_more[] = "4k4/9/9/9/9/9/9/9/4K4 b Gs 1";

uint64_t key_of(const AperyKeyRule& rule, const std::string& sfen) {
  TestPosition tp(sfen);
  return rule.key(tp.pos);
}

TEST_F(AperyBookTest, RecordsBecomeBookEntriesOfTheirPositions) {
  const uint64_t start = key_of(rule, SFEN_HIRATE);
  // The three records of the start position are scattered among the others, so the loader has to
  // gather equal keys from the whole file. The two for 7g7f merge to 3 + 2 = 5 of 6 counts, which
  // puts that move first.
  load(record_bytes({
      {start, board_move(sq(7, 'g'), sq(7, 'f')), 3, 10},
      {key_of(rule, after_7g7f), board_move(sq(3, 'c'), sq(3, 'd')), 4, -20},
      {start, board_move(sq(2, 'g'), sq(2, 'f')), 1, 5},
      {key_of(rule, after_3c3d), board_move(sq(8, 'h'), sq(2, 'b'), true), 1, 80},
      {key_of(rule, bishops_traded), drop_move(BISHOP, sq(5, 'e')), 2, 0},
      {key_of(rule, kings_gold), drop_move(GOLD, sq(5, 'h')), 1, 0},
      {start, board_move(sq(7, 'g'), sq(7, 'f')), 2, 30},
  }));

  const SharedBookEntries s = lookup(SFEN_HIRATE);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->size(), 2u);
  TestPosition tp;
  // The later record of a move gives the score; the share comes from the summed counts.
  EXPECT_EQ((*s)[0].move, USI::parse_move(tp.pos, "7g7f"));
  EXPECT_EQ((*s)[0].count, 5u);
  EXPECT_EQ((*s)[0].value, 30);
  EXPECT_EQ((*s)[0].depth, 256);
  EXPECT_EQ((*s)[0].ponder, 0u);
  EXPECT_FLOAT_EQ((*s)[0].share, 5.0f / 6.0f);
  EXPECT_EQ(move_to_usi((*s)[1].move), "2g2f");
  EXPECT_FLOAT_EQ((*s)[1].share, 1.0f / 6.0f);

  const struct {
    const char* sfen;
    const char* move;
  } single[] = {
      {after_7g7f, "3c3d"}, {after_3c3d, "8h2b+"},     {bishops_traded, "B*5e"},
      {kings_gold, "G*5h"}, {kings_gold_more, "G*5h"},  // the hand of the side not to move is not
                                                        // in the key
  };
  for (const auto& c : single) {
    SCOPED_TRACE(c.sfen);
    const SharedBookEntries list = lookup(c.sfen);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    TestPosition at(c.sfen);
    EXPECT_EQ((*list)[0].move, USI::parse_move(at.pos, c.move));
  }

  // The same board with White to move differs by the turn key. With a book loaded, an unknown
  // position gives an empty list, not a null one.
  const SharedBookEntries none =
      lookup("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(AperyBookTest, RecordsThatNameNoSquareOrDropAreSkipped) {
  const uint64_t start = key_of(rule, SFEN_HIRATE);
  // All seven records carry the start position's key, so only the move field can rule one out. The
  // last two are valid moves with count 0 and must stay.
  load(record_bytes({
      {start, uint16_t(81 | sq(7, 'g') << 7), 1, 0},  // destination off the board
      {start, uint16_t(127 | sq(7, 'g') << 7), 1, 0},
      {start, uint16_t(sq(5, 'e') | 88 << 7), 1, 0},  // drop kind 8
      {start, uint16_t(sq(5, 'e') | 127 << 7), 1, 0},
      {start, uint16_t(drop_move(PAWN, sq(5, 'e')) | 0x4000), 1, 0},  // promoted drop
      {start, board_move(sq(7, 'g'), sq(7, 'f')), 0, 0},
      {start, board_move(sq(2, 'g'), sq(2, 'f')), 0, 0},
  }));
  const SharedBookEntries list = lookup(SFEN_HIRATE);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  // All counts 0: every move gets an equal share.
  for (const BookEntry& e : *list) EXPECT_FLOAT_EQ(e.share, 0.5f);
}

TEST_F(AperyBookTest, PartialRecordAtTheEndIsIgnored) {
  const uint64_t start  = key_of(rule, SFEN_HIRATE);
  const std::string two = record_bytes({{start, board_move(sq(7, 'g'), sq(7, 'f')), 1, 0},
                                        {start, board_move(sq(2, 'g'), sq(2, 'f')), 1, 0}});
  // Tails of 8 and 15 bytes are both shorter than a 16-byte record. One is all ones and the other
  // all zeros, so neither filler may turn into a third entry.
  for (const std::string& bytes : {two + std::string(8, '\xff'), two + std::string(15, '\0')}) {
    load(bytes);
    ASSERT_TRUE(lookup(SFEN_HIRATE));
    EXPECT_EQ(lookup(SFEN_HIRATE)->size(), 2u);
    // Both rounds use the same path, so the database is switched to another book before the file
    // is loaded again.
    db.load_file("no_book", false);
  }
}

TEST_F(AperyBookTest, RandomBytesLoadWithoutHarm) {
  std::mt19937_64 rng(11);
  std::string bytes;
  // Makes 4000 whole records and 5 spare bytes. Keys and moves are arbitrary, so the test asks
  // only for a normal load and a non-null lookup.
  for (int i = 0; i < 16 * 4000 + 5; ++i) bytes += char(rng() & 0xFF);
  load(bytes);
  EXPECT_TRUE(lookup(SFEN_HIRATE));
}

TEST_F(AperyBookTest, EveryLoadReadsTheFileAgainWhileOnTheFlyIsOn) {
  load(record_bytes({{key_of(rule, SFEN_HIRATE), board_move(sq(7, 'g'), sq(7, 'f')), 1, 0}}));
  // Capturing starts after the first load, so the two expected messages belong to the two calls
  // with the flag on. The entry must not be doubled by them.
  CapturedOutput out;
  EXPECT_EQ(db.load_file(path, true), 0);
  EXPECT_EQ(db.load_file(path, true), 0);
  EXPECT_EQ(out.str(), "info string read book done.\ninfo string read book done.\n");
  EXPECT_EQ(lookup(SFEN_HIRATE)->size(), 1u);
}

// The engine plays from a "book.bin" it is told to use; the record gives no reply to ponder.
TEST(AperyBookEngine, PlaysTheRecordedMove) {
  // This test has no fixture, so it does the shared set-up itself.
  init_book_tests_once();
  ScratchFolder folder;
  const AperyKeyRule rule;
  folder.write(
      "book.bin",
      record_bytes({{key_of(rule, SFEN_HIRATE), board_move(sq(7, 'g'), sq(7, 'f')), 1, 0}}));
  EngineProcess engine({}, folder.path);
  ASSERT_TRUE(engine.started());
  // The options must come before "isready" and the search after it, so that the book is chosen by
  // the time the engine gets ready.
  for (const char* command :
       {"setoption name BookDir value .", "setoption name BookFile value book.bin", "isready",
        "go btime 1000 wtime 1000"})
    engine.send(command);
  // One deadline covers both reading and exit, so a hanging engine costs at most about 30 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<std::string> lines;
  // Stops at the first line that begins with "bestmove", or when read_more gives up. The body is
  // empty because read_more itself adds to lines.
  while ((lines.empty() || lines.back().rfind("bestmove", 0) != 0) &&
         engine.read_more(lines, deadline)) {
  }
  engine.close_input();
  EXPECT_EQ(engine.wait_exit(deadline), "exit 0");
  // Must be an ASSERT, since the next check indexes the line before the last. The book's only move
  // has share 100.00%, and "none" stands where a reply would be.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "info pv 7g7f none (100.00%) score cp 0 depth 256 multipv 1");
  EXPECT_EQ(lines.back(), "bestmove 7g7f");
}

}  // namespace
