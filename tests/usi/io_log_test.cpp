// The I/O log when its file cannot be written: a file-size limit that a write meets, a
// folder where io_log.txt cannot be created. The engine says so once and goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../support/engine_session.h"

namespace {

namespace fs = std::filesystem;

TEST(IoLog, AFailedWriteEndsTheLogWithOneLine) {
  EngineSession s;
  s.start({}, 0, 60, 4096);
  s.send("log");
  EXPECT_TRUE(s.wait_for("start logger"));
  for (int i = 0; i < 30; ++i) s.send("usi");
  s.send("isready");
  EXPECT_TRUE(s.wait_for("readyok"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
  const std::string failed = "info string Error! : can't write file : io_log.txt , the log is off";
  EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), failed), 1) << s.output();
  EXPECT_EQ(std::count(s.lines.begin(), s.lines.end(), "usiok"), 30);
  EXPECT_LE(fs::file_size(s.dir() / "io_log.txt"), 4096u);
}

TEST(IoLog, ALogThatCannotBeCreatedIsReported) {
  EngineSession s;
  fs::create_symlink("missing/io_log.txt", s.dir() / "io_log.txt");
  s.start({}, 0, 30);
  s.send("log");
  EXPECT_TRUE(s.wait_for("info string Error! : can't write file : io_log.txt"));
  s.send("isready");
  EXPECT_TRUE(s.wait_for("readyok"));
  EXPECT_EQ(s.finish(), "exit 0") << s.output();
  EXPECT_FALSE(fs::exists(s.dir() / "missing"));
}

}  // namespace
