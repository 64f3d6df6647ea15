// The safe writer of the book commands: the stale temporary files of a target that an
// earlier write left, and a file-size limit that the write meets.
#include "book/makebook_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/engine_session.h"
#include "../support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Only the temporary names of the one target that are older than this process go.
TEST(SafeFileWriter, AWriteRemovesTheStaleTemporaryFilesOfItsTarget) {
  ScratchFolder folder;
  const auto now = fs::file_time_type::clock::now();
  struct Leftover {
    const char* name;
    bool old, removed;
  };
  const Leftover leftovers[] = {
      {".out.db.AbC123", true, true},   {".out.db.zz0099", true, true},
      {".out.db.AbC12", true, false},   {".out.db.AbC1234", true, false},
      {".out.db.Ab-123", true, false},  {".other.db.AbC123", true, false},
      {"out.db.AbC123", true, false},   {".out.db.New123", false, false},
      {"..out.db.AbC123", true, false},
  };
  for (const Leftover& l : leftovers) {
    folder.write(l.name, "partial");
    fs::last_write_time(folder.path / l.name, now + std::chrono::hours(l.old ? -1 : 1));
  }
  fs::create_directory(folder.path / ".out.db.Dir123");
  fs::last_write_time(folder.path / ".out.db.Dir123", now - std::chrono::hours(1));

  Book::SafeFileWriter writer((folder.path / "out.db").string());
  writer.stream() << "whole\n";
  ASSERT_TRUE(writer.commit());
  for (const Leftover& l : leftovers)
    EXPECT_EQ(fs::exists(folder.path / l.name), !l.removed) << l.name;
  EXPECT_TRUE(fs::is_directory(folder.path / ".out.db.Dir123"));
  EXPECT_EQ(folder.lines("out.db"), std::vector<std::string>{"whole"});
}

// Under "ulimit -f 4" a book that does not fit is reported and nothing is left behind.
TEST(SafeFileWriter, AFileSizeLimitIsReportedAndTheEngineGoesOn) {
  EngineSession s;
  std::ofstream book(s.dir() / "big.db");
  // 63 positions: the black king on every square of the ranks c to i.
  for (int rank = 2; rank < 9; ++rank)
    for (int file = 0; file < 9; ++file) {
      std::string board = "4k4";
      for (int r = 1; r < 9; ++r) {
        const std::string king_row =
            (file ? std::to_string(file) : "") + "K" + (file < 8 ? std::to_string(8 - file) : "");
        board += "/" + (r == rank ? king_row : "9");
      }
      book << "sfen " << board << " b - 1\n";
      for (const char* move : {"1a1b", "2a2b", "3a3b", "4a4b", "5a5b"}) book << move << "\n";
    }
  book.close();
  s.start({}, 0, 60, 4096);
  s.send("makebook sort big.db out.db");
  EXPECT_TRUE(s.wait_for("info string Error! : can't write file : out.db"));
  s.send("isready");
  EXPECT_TRUE(s.wait_for("readyok"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
  for (const auto& entry : fs::directory_iterator(s.dir()))
    EXPECT_NE(entry.path().filename().string().rfind(".out.db.", 0), 0u) << entry.path();
  EXPECT_FALSE(fs::exists(s.dir() / "out.db"));
}

}  // namespace
