/*
 * Tests the line reader in-process, then the engine as a child process whose input files are
 * irregular or hold over-long lines. The process tests put files into a session's fresh folder,
 * start the engine there and follow its output. Waiting moves forward through that output, so the
 * expectations stand in the order in which the lines come. The engine has to name what it skipped,
 * go on answering commands and exit with status 0.
 */
#include "usi/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/engine_session.h"
#include "board/position.h"

namespace {

namespace fs = std::filesystem;

// Each line read with its number in the file.
std::vector<std::pair<uint64_t, std::string>> read_lines(const std::string& path) {
  USI::TextFileReader in(path);
  std::vector<std::pair<uint64_t, std::string>> lines;
  // The number counts skipped lines too, so the results can have gaps.
  for (std::string line; in.read_line(line);) lines.emplace_back(in.line_number(), line);
  return lines;
}

TEST(TextFileReader, ReadsTrimmedLinesAndSkipsOverLongOnes) {
  const std::string path = testing::TempDir() + "text_file_reader.txt";
  const std::string at_cap(USI::MAX_FILE_LINE_CHARS, 'a');
  struct Case {
    std::string text;
    std::vector<std::pair<uint64_t, std::string>> lines;
  };
  const Case cases[] = {
      {"first \r\n\n" + at_cap + "\n" + at_cap + "b\nlast\t",
       {{1, "first"}, {2, ""}, {3, at_cap}, {5, "last"}}},
      {"first\n" + at_cap, {{1, "first"}, {2, at_cap}}},
      {"first\n" + at_cap + "b", {{1, "first"}}},
      {at_cap + "b\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the reader opens the file.
    std::ofstream(path) << c.text;
    EXPECT_EQ(read_lines(path), c.lines) << c.text.substr(0, 20);
  }
}

TEST(TextFileReader, AMissingFileReadsNothing) {
  USI::TextFileReader in(testing::TempDir() + "no_such_file.txt");
  EXPECT_FALSE(in.is_open());
}

// What may stand where the engine expects one of its files; none of them is read, none
// blocks the engine, each is named in an "info string" line.
struct Irregular {
  const char* kind;
  // The path must be free: mkfifo and create_symlink fail on a name that is taken.
  void (*make)(const fs::path& path);
};

// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends and
// holds no line end. The device stands behind a symbolic link, so the engine has to judge the
// link's target.
const Irregular irregular_files[] = {
    {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
    {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"directory", [](const fs::path& p) { fs::create_directory(p); }},
};

TEST(EngineFiles, OnlyRegularFilesAreRead) {
  for (const Irregular& irregular : irregular_files) {
    SCOPED_TRACE(irregular.kind);
    EngineSession s;
    for (const char* name : {"engine_options.txt", "engine_name.txt", "io_log.txt", "commands"})
      irregular.make(s.dir() / name);
    // The 30 seconds cover the whole session: if the engine blocks, the waits return false at the
    // deadline and the test fails instead of hanging.
    s.start({"file", "commands"}, 0, 30);
    EXPECT_TRUE(s.wait_for("info string skipped engine_options.txt: not a regular file"));
    EXPECT_TRUE(s.wait_for("info string skipped commands: not a regular file"));
    s.send("usi");
    EXPECT_TRUE(s.wait_for("info string skipped engine_name.txt: not a regular file"));
    EXPECT_TRUE(s.wait_for("id name Quorvanta .*"));
    EXPECT_TRUE(s.wait_for("usiok"));
    s.send("log");
    EXPECT_TRUE(s.wait_for("info string skipped io_log.txt: not a regular file"));
    s.send("isready");
    EXPECT_TRUE(s.wait_for("readyok"));
    EXPECT_EQ(s.finish(), "exit 0") << s.output();
  }
}

// Every command that reads a file by a name it is given, and the name it reads; the books
// and the records of "test exambook" have fixed names.
struct NamedInput {
  std::vector<std::string> commands;
  // Relative to the engine's working directory. It is both the file to replace and the name the
  // message must show: a BookFile value of "in" gives "book/in".
  std::string name;
};

const NamedInput named_inputs[] = {
    {{"test records in"}, "in"},
    {{"bench 16 1 1 in"}, "in"},
    {{"makebook from_sfen in out.db"}, "in"},
    {{"makebook sort in out.db"}, "in"},
    {{"makebook extend_tree book/tindrel_book1.db in out.sfen"}, "in"},
    {{"test exambook"}, "book/records2016.sfen"},
    {{"test exambook"}, "book/tindrel_book1.db"},
    {{"setoption name BookFile value in", "isready"}, "book/in"},
    {{"setoption name BookFile value in", "setoption name BookOnTheFly value true", "isready"},
     "book/in"},
    {{"setoption name BookFile value book.bin", "isready"}, "book/book.bin"},
};

TEST(EngineFiles, EveryNamedInputIsReadOnlyWhenRegular) {
  for (const Irregular& irregular : irregular_files)
    for (const NamedInput& input : named_inputs) {
      SCOPED_TRACE(std::string(irregular.kind) + " " + input.name + " in " + input.commands[0]);
      EngineSession s;
      fs::create_directory(s.dir() / "book");
      // Both book files start out regular, so a command that reads two files meets an irregular
      // one just at input.name.
      std::ofstream(s.dir() / "book/tindrel_book1.db")
          << "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1\n7g7f\n";
      std::ofstream(s.dir() / "book/records2016.sfen") << "startpos moves 7g7f\n";
      // Frees the name for make. Where nothing was written, as for "in", the call does nothing.
      fs::remove(s.dir() / input.name);
      irregular.make(s.dir() / input.name);
      s.start({}, 0, 30);
      for (const std::string& command : input.commands) s.send(command);
      EXPECT_TRUE(s.wait_for("info string skipped " + input.name + ": not a regular file"));
      s.send("isready");
      EXPECT_TRUE(s.wait_for("readyok"));
      EXPECT_EQ(s.finish(), "exit 0") << s.output();
    }
}

TEST(EngineFiles, OverLongLinesAreSkipped) {
  EngineSession s;
  const std::string too_long(USI::MAX_FILE_LINE_CHARS + 1, 'x');
  std::ofstream(s.dir() / "engine_options.txt")
      << too_long << "\noption name MultiPV type spin default 3 min 1 max 800\n";
  std::ofstream(s.dir() / "commands") << too_long << "\nusi\n";
  for (const char* name : {"records.sfen", "positions.sfen"})
    std::ofstream(s.dir() / name) << too_long << "\n" << SFEN_HIRATE << "\n";
  s.start({"file", "commands"}, 0, 30);
  const std::string skipped = "info string skipped a line of more than " +
                              std::to_string(USI::MAX_FILE_LINE_CHARS) + " characters in ";
  EXPECT_TRUE(s.wait_for(skipped + "engine_options.txt"));
  EXPECT_TRUE(s.wait_for(skipped + "commands"));
  // Needs both second lines: "usi" from commands to list the options, and the one in
  // engine_options.txt for the default of 3.
  EXPECT_TRUE(s.wait_for("option name MultiPV type spin default 3 min 1 max 800"));
  s.send("test records");
  EXPECT_TRUE(s.wait_for(skipped + "records.sfen"));
  EXPECT_TRUE(s.wait_for("Error at line number = 2 : no position = lnsgkgsnl/1r5b1/.*"));
  s.send("bench 16 1 1 positions.sfen");
  EXPECT_TRUE(s.wait_for(skipped + "positions.sfen"));
  EXPECT_TRUE(s.wait_for("Position: 1/1"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
}

}  // namespace
