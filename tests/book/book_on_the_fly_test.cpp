// The on-the-fly book on files with an over-long line: a gigabyte without a line end, stored
// as a hole so that it takes no disk. Probes pass over such a line by looking at a few
// windows of it, so the positions on both sides are found and lookups stay cheap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/engine_session.h"
#include "book_test_support.h"

namespace {

constexpr std::streamoff HOLE_BYTES = std::streamoff(1) << 30;

const std::string after_7g7f = "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2";
const std::string header     = "#QUORVANTA-DB2016 1.00\n";
const std::string block_a    = "sfen " + after_7g7f + "\n8c8d 2g2f 3 20 1\n";
const std::string block_b    = std::string("sfen ") + SFEN_HIRATE + "\n7g7f 8c8d 12 20 2\n";

// The text before and after one line of a gigabyte of zero bytes, stored as a hole.
struct Layout {
  const char* where;
  std::string before, after;
};

const Layout layouts[] = {
    {"first line", "", "\n" + header + block_a + block_b},
    {"a move line", header + block_a, "\n" + block_b},
    {"last line, no line end", header + block_a + block_b, ""},
};

void write_book(const fs::path& path, const Layout& layout) {
  {
    std::ofstream out(path, std::ios::binary);
    out << layout.before;
    out.seekp(HOLE_BYTES, std::ios::cur);
    out << layout.after;
  }
  if (layout.after.empty()) fs::resize_file(path, layout.before.size() + HOLE_BYTES);
}

TEST(BookOnTheFly, ProbesPassOverAnOverLongLine) {
  init_book_tests_once();
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.where);
    ScratchFolder folder;
    const fs::path path = folder.path / "long.db";
    write_book(path, layout);
    BookDb db;
    CapturedOutput out;
    ASSERT_EQ(db.load_file(path.string(), true), 0);
    for (const std::string& sfen : {after_7g7f, std::string(SFEN_HIRATE), after_7g7f}) {
      SCOPED_TRACE(sfen);
      TestPosition tp(sfen);
      const SharedBookEntries list = db.lookup(tp.pos);
      ASSERT_TRUE(list);
      EXPECT_EQ(list->size(), 1u);
    }
    for (const char* absent : {"lnsgkgsnl/1r5b1/ppppppppp/9/9/7P1/PPPPPPP1P/1B5R1/LNSGKGSNL w - 2",
                               "4k4/9/9/9/9/9/9/9/4K4 b - 1", "8k/9/9/9/9/9/9/9/K8 b - 1"}) {
      SCOPED_TRACE(absent);
      TestPosition tp(absent);
      EXPECT_FALSE(db.lookup(tp.pos));
    }
  }
}

// The engine plays the book move at once, and a position the book lacks is searched.
TEST(BookOnTheFly, TheEngineAnswersFromABookWithOverLongLines) {
  EngineSession s;
  fs::create_directory(s.dir() / "book");
  write_book(s.dir() / "book" / "standard_book.db", layouts[1]);
  s.start({}, 0, 60);
  s.send("setoption name BookOnTheFly value true");
  s.send("isready");
  EXPECT_TRUE(s.wait_for("readyok"));
  s.send("go btime 0 wtime 0 byoyomi 100");
  EXPECT_TRUE(s.wait_for("bestmove 7g7f ponder 8c8d"));
  s.send("position startpos moves 7g7f");
  s.send("go btime 0 wtime 0 byoyomi 100");
  EXPECT_TRUE(s.wait_for("bestmove 8c8d ponder 2g2f"));
  s.send("position startpos moves 2g2f");
  s.send("go btime 0 wtime 0 byoyomi 100");
  EXPECT_TRUE(s.wait_for("bestmove .*"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
}

}  // namespace
