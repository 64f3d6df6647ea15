/*
 * Runs the picker on small books and checks which move it chooses and which messages it prints.
 * load writes and loads a book, choose makes one pick at a position, and tally repeats that pick
 * to measure frequencies. The picker follows the options as they stand at the moment of the pick,
 * so one loaded book can be tried under several settings, each held by a guard for its scope. The
 * last test goes through reload_book instead, where the options name the file and the mode.
 */
#include "book/book_picker.h"

#include <map>

#include "book_test_support.h"
#include "usi/usi_text.h"

namespace {

// Both boards end in a space, so a move number can be appended.
const std::string start_board = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - ";
const std::string white_board = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - ";

struct BookPickerTest : testing::Test {
  void SetUp() override { init_book_tests_once(); }
  // Returns void because ASSERT_EQ leaves the function with a plain return.
  void load(const std::string& text) {
    CapturedOutput out;
    // A new name each time: loading the same path again keeps the book.
    const std::string name = "picker" + std::to_string(++books) + ".db";
    ASSERT_EQ(picker.book.load_file(folder.write(name, text), false), 0);
  }
  // The move chosen at sfen, "" when the book gives none; the info string lines in *report.
  std::string choose(const std::string& sfen, bool silent = true, std::string* report = nullptr) {
    TestPosition tp(sfen);
    Move best = move_none, ponder = move_none;
    CapturedOutput out;
    const bool chosen = picker.choose(tp.pos, silent, best, ponder, false);
    // Lines are appended to *report, so the caller passes in an empty string; output that does not
    // start with info string is left out.
    if (report) {
      std::istringstream lines(out.str());
      for (std::string line; std::getline(lines, line);)
        if (line.rfind("info string", 0) == 0) *report += line + "\n";
    }
    return chosen ? move_to_usi(best) : "";
  }
  // Picks that give no move are counted under the empty string.
  std::map<std::string, int> tally(const std::string& sfen, int draws) {
    std::map<std::string, int> seen;
    for (int i = 0; i < draws; ++i) ++seen[choose(sfen)];
    return seen;
  }
  ScratchFolder folder;
  int books = 0;
  BookPicker picker;
};

TEST_F(BookPickerTest, ChoiceIsUniformOrWeightedByCount) {
  // Counts 3 and 1 must not matter at first, so each move is due 2000 of 4000 draws. Weighted by
  // count, the shares become 3/4 and 1/4, or 3000 and 1000. The standard deviation is about 32
  // draws at most, so a margin of 300 leaves chance failures out of reach.
  load("sfen " + start_board + "1\n7g7f none 0 20 3\n2g2f none 0 20 1\n");
  std::map<std::string, int> seen = tally(start_board + "1", 4000);
  EXPECT_NEAR(seen["7g7f"], 2000, 300);
  EXPECT_NEAR(seen["2g2f"], 2000, 300);

  OptionValue by_count("ConsiderBookMoveCount", "true");
  seen = tally(start_board + "1", 4000);
  EXPECT_NEAR(seen["7g7f"], 3000, 300);
  EXPECT_NEAR(seen["2g2f"], 1000, 300);

  // Weighting by count is still on, but with all counts at 0 there is no weight to draw by, and
  // the choice must be uniform again.
  load("sfen " + start_board + "1\n7g7f none 0 20 0\n2g2f none 0 20 0\n5g5f none 0 20 0\n");
  seen = tally(start_board + "1", 3000);
  for (const char* m : {"7g7f", "2g2f", "5g5f"}) EXPECT_NEAR(seen[m], 1000, 200) << m;
}

TEST_F(BookPickerTest, IgnoreRateAndLastBookPly) {
  // The two positions differ only in the move number, 16 and 17, and sit on either side of the
  // default limit.
  load("sfen " + start_board + "16\n7g7f none 0 20 1\nsfen " + start_board +
       "17\n7g7f none 0 20 1\n");
  EXPECT_EQ(choose(start_board + "16"), "7g7f");
  EXPECT_EQ(choose(start_board + "17"), "");
  {
    OptionValue moves("BookMoves", "17");
    EXPECT_EQ(choose(start_board + "17"), "7g7f");
  }
  OptionValue rate("BookIgnoreRate", "100");
  EXPECT_EQ(choose(start_board + "16"), "");
}

// With NarrowBook a count of 1 out of 10 stays, while 9 out of 100 is dropped. Depth 10 fails the
// default depth limit and depth 20 passes it, which is why the other cases use 20; a limit of 0
// turns that filter off.
TEST_F(BookPickerTest, FiltersKeepOrDropCandidatesWithTheirMessages) {
  // The value filter works with two bounds, and the stricter one decides. From 100 a difference of
  // 30 gives 70, so 80 stays and 60 goes; a black limit of 90 then leaves only 100. For White,
  // -150 lies below both -100 - 30 = -130 and the limit of -140.
  const struct Case {
    const char* name;
    std::string board;
    std::string lines;  // move lines of the position
    std::vector<std::pair<const char*, const char*>> options;
    std::string chosen;  // the only possible choice, "" for none, "*" for any
    std::string report;
  } cases[] = {
      {"narrow keeps a tenth",
       start_board,
       "7g7f none 0 20 6\n2g2f none 0 20 3\n5g5f none 0 20 1\n",
       {{"NarrowBook", "true"}},
       "*",
       ""},
      {"narrow drops less",
       start_board,
       "7g7f none 0 20 91\n2g2f none 0 20 9\n",
       {{"NarrowBook", "true"}},
       "7g7f",
       "info string NarrowBook : 2 moves to 1 moves.\n"},
      {"depth limit",
       start_board,
       "7g7f none 0 10 1\n",
       {},
       "",
       "info string BookDepthLimit is lower than the depth of this node.\n"},
      {"depth limit off", start_board, "7g7f none 0 10 1\n", {{"BookDepthLimit", "0"}}, "7g7f", ""},
      {"eval diff",
       start_board,
       "7g7f none 100 20 3\n2g2f none 80 20 2\n5g5f none 60 20 1\n",
       {},
       "*",
       "info string BookEvalDiff = 30 ,  BookEvalBlackLimit = 0 , 3 moves to 2 moves.\n"},
      {"black limit",
       start_board,
       "7g7f none 100 20 3\n2g2f none 80 20 2\n5g5f none 60 20 1\n",
       {{"BookEvalBlackLimit", "90"}},
       "7g7f",
       "info string BookEvalDiff = 30 ,  BookEvalBlackLimit = 90 , 3 moves to 1 moves.\n"},
      {"white limit",
       white_board,
       "3c3d none -100 20 2\n8c8d none -150 20 1\n",
       {},
       "3c3d",
       "info string BookEvalDiff = 30 ,  BookEvalWhiteLimit = -140 , 2 moves to 1 moves.\n"},
      {"nothing above the limit",
       start_board,
       "7g7f none -50 20 1\n",
       {},
       "",
       "info string BookEvalDiff = 30 ,  BookEvalBlackLimit = 0 , 1 moves to 0 moves.\n"},
      // The lowest value minus the difference must not wrap around to a huge limit.
      {"lowest value",
       start_board,
       "7g7f none -2147483648 20 5\n2g2f none 0 20 1\n",
       {{"BookEvalDiff", "99999"}, {"BookEvalBlackLimit", "-99999"}},
       "2g2f",
       "info string BookEvalDiff = 99999 ,  BookEvalBlackLimit = -99999 , 2 moves to 1 moves.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load("sfen " + c.board + "1\n" + c.lines);
    // Each guard restores its option when it is destroyed. Held by pointer, the guards stay in
    // place while the vector grows, whereas copied ones would restore the old values too early.
    std::vector<std::unique_ptr<OptionValue>> set;
    for (const auto& [name, value] : c.options)
      set.push_back(std::make_unique<OptionValue>(name, value));
    // Being silent may only suppress the messages; the choice has to follow the same rules.
    for (bool silent : {false, true}) {
      std::string report;
      const std::string chosen = choose(c.board + "1", silent, &report);
      EXPECT_EQ(report, silent ? "" : c.report);
      if (c.chosen == "*")
        EXPECT_NE(chosen, "");
      else
        EXPECT_EQ(chosen, c.chosen);
    }
  }
}

// Absolute folders and ".." are ordinary settings; the book is read again only when the path
// or the mode changed.
TEST_F(BookPickerTest, ReloadReadsTheBookTheOptionsName) {
  // The folder has to exist, because the system walks through sub before it goes up again.
  fs::create_directory(folder.path / "sub");
  folder.write("user_book1.db", "sfen " + start_board + "1\n7g7f none 0 20 1\n");
  OptionValue dir("BookDir", (folder.path / "sub" / "..").string());
  OptionValue file("BookFile", "user_book1.db");
  const std::string path = Search::book_file_path();
  // The path is joined as text, with the .. left in it.
  EXPECT_EQ(path, (folder.path / "sub" / ".." / "user_book1.db").string());
  const struct {
    const char* on_the_fly;
    std::string output;
  } reloads[] = {
      {"false", "info string read book file : " + path + "\ninfo string read book done.\n"},
      {"false", ""},
      {"true", ""},
  };
  // The first round reads the file, the second finds path and mode unchanged and prints nothing.
  // The third switches to reading on the fly, which is silent as well, so the on_the_fly flag is
  // what shows the change.
  for (const auto& r : reloads) {
    OptionValue mode("BookOnTheFly", r.on_the_fly);
    CapturedOutput out;
    picker.reload_book();
    EXPECT_EQ(out.str(), r.output);
    EXPECT_EQ(picker.book.on_the_fly, std::string(r.on_the_fly) == "true");
    EXPECT_EQ(choose(start_board + "1"), "7g7f");
  }
}

}  // namespace
