/*
 * Writes small book files into a scratch folder, loads them through BookDb and compares what
 * lookup returns with entries worked out by hand or held by a second store. A test loads first and
 * looks up afterwards, in the memory mode, the on-the-fly mode or both. What the loader prints is
 * captured from std::cout and often compared whole, so a changed message fails here too. Options
 * are global to the program, so a test that needs another value sets it through a guard that puts
 * the old one back.
 */
#include "book/book_db.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>

#include "board/movegen.h"
#include "book_test_support.h"
#include "usi/usi_text.h"

namespace {

const std::string start_line = std::string("sfen ") + SFEN_HIRATE + "\n";

// googletest builds a new fixture for every test, so a test begins with an empty store and a
// folder of its own; only the tables and options are shared.
struct BookDbTest : testing::Test {
  void SetUp() override { init_book_tests_once(); }
  ScratchFolder folder;
  BookDb db;
};

// A full Move needs the position it is played in, unlike the Move16 of a ponder, which is parsed
// from its text alone.
Move legal(const Position& pos, const std::string& text) { return USI::parse_move(pos, text); }

TEST_F(BookDbTest, MoveLinesTakeDefaultsMergeAndSortIntoBookOrder) {
  // The first move line stands before any position line and must be dropped: its count of 50 shows
  // up in no entry. Missing or unreadable fields fall back to value 0, depth 0 and count 1. That
  // includes 18446744073709551616, one more than a uint64_t holds, and the count of -5.
  const std::string path = folder.write("book.db",
                                        "#QUORVANTA-DB2016 1.00\n"
                                        "7g7f none 0 0 50\n" +
                                            start_line +
                                            "// comment\n"
                                            "2g2f\n"
                                            "7g7f 3c3d 10 5 3\n"
                                            "# comment\n"
                                            "7g7f 8c8d 20 6 4\n"
                                            "5g5f resign 99999999999 x 18446744073709551616\n"
                                            "none P*5e -7 2 2\n"
                                            "6g6f 1a1j 1 1 -5\n");
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, false), 0);
  EXPECT_EQ(out.str(), "info string read book file : " + path + "\ninfo string read book done.\n");
  EXPECT_EQ(db.loaded_path, path);
  EXPECT_EQ(db.file_name, "book.db");

  TestPosition tp;
  const Position& pos = tp.pos;
  // The two 7g7f lines become one entry: their counts add up, 3 + 4 = 7, while ponder, value and
  // depth come together from the second line, which has the greater value and depth.
  struct Expected {
    Move move;
    Move16 ponder;
    int32_t value, depth;
    uint64_t count;
  };
  // Count first, then value; equal entries keep their file order.
  const Expected expected[] = {
      {legal(pos, "7g7f"), USI::parse_move16("8c8d"), 20, 6, 7},
      {move_none, USI::parse_move16("P*5e"), -7, 2, 2},
      {legal(pos, "6g6f"), 0, 1, 1, 1},
      {legal(pos, "2g2f"), 0, 0, 0, 1},
      {legal(pos, "5g5f"), 0, 0, 0, 1},
  };
  // A repeated probe must give the same list as the first.
  for (int probe = 0; probe < 2; ++probe) {
    const SharedBookEntries list = db.lookup(pos);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), std::size(expected));
    for (std::size_t i = 0; i < list->size(); ++i) {
      const BookEntry& e = (*list)[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(e.move, expected[i].move);
      EXPECT_EQ(e.ponder, expected[i].ponder);
      EXPECT_EQ(e.value, expected[i].value);
      EXPECT_EQ(e.depth, expected[i].depth);
      EXPECT_EQ(e.count, expected[i].count);
      // The counts 7, 2, 1, 1 and 1 sum to 12, so the first entry has a share of 7/12.
      EXPECT_FLOAT_EQ(e.share, float(expected[i].count) / 12.0f);
    }
  }
}

TEST_F(BookDbTest, BookMoveTextsThatNameNoMoveReadAsNone) {
  // Besides the words, these are a text cut short, ranks and files off the board (rank j, file 0),
  // and a king drop; 0 is the value for no move.
  for (const char* text : {"none", "resign", "win", "7g7", "7j7f", "0g7f", "K*5e", "P*5j", "x"})
    EXPECT_EQ(Book::parse_book_move16(text), 0) << text;
  EXPECT_EQ(Book::parse_book_move16("P*5e"), USI::parse_move16("P*5e"));
  EXPECT_EQ(Book::parse_book_move16("8h2b+"), USI::parse_move16("8h2b+"));
}

TEST_F(BookDbTest, CountsSaturateInsteadOfWrapping) {
  // The first count is already the largest uint64_t. Adding 9 with wrap-around would leave 8 and a
  // share of 8/9 beside the single count of 2g2f; saturated, the share rounds to 1 in a float.
  const std::string path = folder.write(
      "sums.db", start_line + "7g7f none 0 0 18446744073709551615\n7g7f none 0 0 9\n2g2f\n");
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, false), 0);
  TestPosition tp;
  const SharedBookEntries list = db.lookup(tp.pos);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].count, UINT64_MAX);
  EXPECT_FLOAT_EQ((*list)[0].share, 1.0f);
}

TEST_F(BookDbTest, PositionWithoutMoveLinesIsNotInTheBook) {
  const std::string after_7g7f =
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
  // The first position line is followed at once by another and the second by the end of the file,
  // so both ways of ending an empty block are covered.
  const std::string path = folder.write("empty.db", "sfen " + after_7g7f + "\n" + start_line);
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, false), 0);
  EXPECT_TRUE(db.positions.empty());
  TestPosition tp(after_7g7f);
  EXPECT_FALSE(db.lookup(tp.pos));
}

TEST_F(BookDbTest, SameLoadIsKeptUntilModeOrIgnoreBookPlyChanges) {
  const std::string path = folder.write("keep.db", start_line + "7g7f\n");
  {
    CapturedOutput out;
    ASSERT_EQ(db.load_file(path, false), 0);
  }
  // The file changes on disk while path, mode and option stay the same, so the next load returns
  // 0, prints nothing and keeps the old 7g7f.
  folder.write("keep.db", start_line + "2g2f\n");
  TestPosition tp;
  {
    CapturedOutput out;
    EXPECT_EQ(db.load_file(path, false), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ((*db.lookup(tp.pos))[0].move, legal(tp.pos, "7g7f"));
  }
  // The option decides which positions count as the same, so a book loaded under the other setting
  // cannot be kept: the path is read again and 2g2f appears.
  OptionValue ignore("IgnoreBookPly", "true");
  CapturedOutput out;
  EXPECT_EQ(db.load_file(path, false), 0);
  EXPECT_NE(out.str(), "");
  EXPECT_EQ((*db.lookup(tp.pos))[0].move, legal(tp.pos, "2g2f"));
}

TEST_F(BookDbTest, IgnoreBookPlyMergesPositionsThatDifferInTheMoveNumber) {
  OptionValue ignore("IgnoreBookPly", "true");
  const std::string board = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b -";
  const std::string path  = folder.write(
       "ply.db", "sfen " + board + " 1\n7g7f none 0 0 2\nsfen " + board + " 7\n7g7f none 5 0 3\n");
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, false), 0);
  // Move numbers 1 and 7 fall together into one position with the count 2 + 3 = 5, and the probe
  // at move number 9 finds it too.
  ASSERT_EQ(db.positions.size(), 1u);
  TestPosition tp(board + " 9");
  const SharedBookEntries list = db.lookup(tp.pos);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].count, 5u);
  EXPECT_EQ((*list)[0].value, 5);
}

TEST_F(BookDbTest, OwnBookOffAndNoBookGiveNoList) {
  const std::string path = folder.write("own.db", start_line + "7g7f\n");
  TestPosition tp;
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, false), 0);
  {
    // Lookup itself heeds this option: the loaded book stays in place and answers again after the
    // guard's scope, without another load.
    OptionValue own("OwnBook", "false");
    EXPECT_FALSE(db.lookup(tp.pos));
  }
  EXPECT_TRUE(db.lookup(tp.pos));

  // The capture is still running, so comparing with the text so far shows that choosing no_book
  // prints nothing. It succeeds although no such file exists, and it empties the store.
  const std::string before = out.str();
  EXPECT_EQ(db.load_file((folder.path / "no_book").string(), false), 0);
  EXPECT_EQ(out.str(), before);
  EXPECT_EQ(db.file_name, "no_book");
  EXPECT_FALSE(db.lookup(tp.pos));
}

// Folders, FIFOs and devices are refused before they are opened, with a line naming them: a
// FIFO would block, a device could be read for ever.
TEST_F(BookDbTest, UnreadableBooksReportTheirErrorAndLeaveAnEmptyStore) {
  const std::string fifo = (folder.path / "fifo.db").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder.path / "folder.db");
  fs::create_directory(folder.path / "book.bin");
  const std::string missing = (folder.path / "missing.db").string();
  const std::string paths[] = {missing, fifo, (folder.path / "folder.db").string(), "/dev/zero"};
  TestPosition tp;
  for (bool fly : {false, true})
    for (const std::string& path : paths) {
      SCOPED_TRACE(path + (fly ? " on the fly" : ""));
      CapturedOutput out;
      EXPECT_EQ(db.load_file(path, fly), 1);
      // A missing file has nothing to skip, so only the other three paths get the extra line.
      const std::string skipped =
          path == missing ? "" : "info string skipped " + path + ": not a regular file\n";
      const std::string error = skipped + "info string Error! : can't read file : " + path + "\n";
      // Only the memory mode announces the file before it tries to read it.
      EXPECT_EQ(out.str(), fly ? error : "info string read book file : " + path + "\n" + error);
      EXPECT_EQ(db.loaded_path, "");
      EXPECT_FALSE(db.lookup(tp.pos));
    }
  // The name book.bin selects the Apery reader, which has its own error text. The first path lies
  // in a folder that does not exist, the second is itself a folder.
  for (const fs::path& bin : {folder.path / "missing" / "book.bin", folder.path / "book.bin"}) {
    CapturedOutput out;
    EXPECT_EQ(db.load_file(bin.string(), false), 1);
    const std::string skipped =
        fs::exists(bin) ? "info string skipped " + bin.string() + ": not a regular file\n" : "";
    EXPECT_EQ(out.str(),
              skipped + "info string could not open an apery book file. " + bin.string() + "\n");
    EXPECT_EQ(db.loaded_path, "");
    EXPECT_FALSE(db.lookup(tp.pos));
  }
}

TEST_F(BookDbTest, GarbageTextLoadsWithoutHarm) {
  std::string junk = start_line;
  // The seed is fixed and the standard defines this generator's output, so the same bytes come on
  // every run.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) junk += char(rng() % 256);
  // The last line goes one past each end of int32_t, and its count is not a plain integer. The
  // line end in front closes whatever line the random bytes left open.
  junk += "\nsfen \nsfen\n7g7f 7g7f 2147483648 -2147483649 1e9\n";
  const std::string path = folder.write("junk.db", junk);
  CapturedOutput out;
  EXPECT_EQ(db.load_file(path, false), 0);
  TestPosition tp;
  EXPECT_TRUE(db.lookup(tp.pos));
}

// A sorted book of the positions of a random game walk, each with a few legal moves; keys
// are the full SFEN texts, so std::map gives the file order.
std::map<std::string, std::string> walk_book(int games, int plies, uint64_t seed) {
  std::map<std::string, std::string> book;
  std::mt19937_64 rng(seed);
  for (int g = 0; g < games; ++g) {
    TestPosition tp;
    for (int ply = 0; ply < plies; ++ply) {
      MoveList legal;
      legal.last = MoveGen::generate_legal(tp.pos, legal.moves);
      // A mated side has no moves, and the remainder by zero below would be undefined.
      if (legal.size() == 0) break;
      // The subscript creates an empty text for a new position; a position met again in a later
      // game keeps the lines it has. The three draws may repeat a move, so merging is exercised as
      // well.
      std::string& lines = book[tp.pos.to_sfen()];
      if (lines.empty())
        for (int k = 0; k < 3; ++k)
          lines += move_to_usi(legal.moves[rng() % legal.size()].move) + " none " +
                   std::to_string(int(rng() % 200) - 100) + " " + std::to_string(rng() % 30) + " " +
                   std::to_string(rng() % 5) + "\n";
      // The move played is drawn afresh and need not be one of the three in the book.
      tp.play(legal.moves[rng() % legal.size()].move);
    }
  }
  return book;
}

std::string book_text(const std::map<std::string, std::string>& book) {
  std::string text;
  for (const auto& [sfen, lines] : book) text += "sfen " + sfen + "\n" + lines;
  return text;
}

// A failed ASSERT leaves only this helper, so the caller goes on with its next position; it also
// keeps a null list from being dereferenced.
void expect_same_entries(const SharedBookEntries& a, const SharedBookEntries& b) {
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  ASSERT_EQ(a->size(), b->size());
  for (std::size_t i = 0; i < a->size(); ++i) {
    EXPECT_EQ((*a)[i].move, (*b)[i].move);
    EXPECT_EQ((*a)[i].ponder, (*b)[i].ponder);
    EXPECT_EQ((*a)[i].value, (*b)[i].value);
    EXPECT_EQ((*a)[i].depth, (*b)[i].depth);
    EXPECT_EQ((*a)[i].count, (*b)[i].count);
    EXPECT_FLOAT_EQ((*a)[i].share, (*b)[i].share);
  }
}

// Every position, the first and the last included, is found on the fly with the lists the
// memory book holds, probe after probe: a probe that read to the end of the file must not
// spoil the next one. The file has no final line end.
TEST_F(BookDbTest, OnTheFlyFindsWhatTheMemoryBookHolds) {
  const std::map<std::string, std::string> book = walk_book(12, 60, 3);
  std::string text                              = book_text(book);
  text.pop_back();
  const std::string path = folder.write("fly.db", text);
  BookDb fly;
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, false), 0);
  ASSERT_EQ(fly.load_file(path, true), 0);
  // These are the lines of the memory load alone: the on-the-fly load prints nothing.
  EXPECT_EQ(out.str(), "info string read book file : " + path + "\ninfo string read book done.\n");
  EXPECT_TRUE(fly.on_the_fly);
  EXPECT_EQ(fly.file_name, "");

  std::vector<std::string> order;
  for (const auto& entry : book) order.push_back(entry.first);
  order.push_back(order.front());
  order.push_back(order.back());
  std::shuffle(order.begin(), order.end(), std::mt19937_64(5));
  // The last position is also the very first probe, on a newly loaded store, and the two lines
  // before the shuffle make both ends of the file come up again at random places.
  order.insert(order.begin(), book.rbegin()->first);
  for (const std::string& sfen : order) {
    SCOPED_TRACE(sfen);
    TestPosition tp(sfen);
    expect_same_entries(fly.lookup(tp.pos), db.lookup(tp.pos));
  }
}

// Position lines closer together than the narrowest halved range, the first line a position
// line, a bare "sfen" line, and positions that sort before the first and after the last.
TEST_F(BookDbTest, OnTheFlyFindsPackedPositionsAndMissesAbsentOnes) {
  // The texts are in ascending byte order, which the search on the fly relies on: "-" sorts before
  // "P" and "P" before "R", then 4K4 before 5K3 and 4k4 before 5k3.
  const std::string kings[] = {"4k4/9/9/9/9/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/9/9/4K4 b P 1",
                               "4k4/9/9/9/9/9/9/9/4K4 b R 1", "4k4/9/9/9/9/9/9/9/5K3 b - 1",
                               "5k3/9/9/9/9/9/9/9/4K4 b - 1"};
  std::string text;
  for (const std::string& k : kings) text += "sfen " + k + "\n5i4h\nsfen\n";
  const std::string path = folder.write("packed.db", text);
  CapturedOutput out;
  ASSERT_EQ(db.load_file(path, true), 0);
  for (const std::string& k : kings) {
    SCOPED_TRACE(k);
    TestPosition tp(k);
    const SharedBookEntries list = db.lookup(tp.pos);
    ASSERT_TRUE(list);
    // The bare "sfen" line is a move line that names no move.
    EXPECT_EQ(list->size(), 2u);
  }
  // 3k5 sorts before the first line, the hand B falls between "-" and "P", and the two that begin
  // with "l" sort after the last line.
  for (const char* absent : {"3k5/9/9/9/9/9/9/9/4K4 b - 1", "4k4/9/9/9/9/9/9/9/4K4 b B 1",
                             "lr2k4/9/9/9/9/9/9/9/4K4 b - 1", SFEN_HIRATE}) {
    SCOPED_TRACE(absent);
    TestPosition tp(absent);
    EXPECT_FALSE(db.lookup(tp.pos));
  }
}

}  // namespace
