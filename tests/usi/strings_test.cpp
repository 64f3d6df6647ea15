/*
 * Checks the text helpers of the protocol code: splitting and scanning words, reading numbers,
 * joining paths, trimming, and reading lines from streams and files. The cases centre on empty,
 * blank, malformed and out-of-range input, where the helpers differ from one another.
 */
#include "usi/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

TEST(Strings, SplitAtSpacesKeepsEmptyTokens) {
  // A space ends a token, so "a " gives one token and "a  " gives "a" and an empty one. Text left
  // after the last space is a token only if it is not empty.
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a  b", {"a", "", "b"}}, {" a", {"", "a"}}, {"a ", {"a"}},
      {"a  ", {"a", ""}},       {"", {}},          {"option name Hash", {"option", "name", "Hash"}},
  };
  for (const auto& c : cases) EXPECT_EQ(USI::split_at_spaces(c.text), c.tokens) << c.text;
}

TEST(Strings, LineScannerPeekDoesNotConsume) {
  USI::LineScanner s("name Hash");
  EXPECT_EQ(s.peek_text(), "name");
  EXPECT_EQ(s.peek_text(), "name");
  EXPECT_EQ(s.get_text(), "name");
  EXPECT_TRUE(s.has_more());
  EXPECT_EQ(s.get_text(), "Hash");
  EXPECT_FALSE(s.has_more());
  EXPECT_EQ(s.get_text(), "");
}

// The default of 7 is returned only for blank text. Text that starts with no number gives 0, and
// numbers out of range are clamped to the nearest int.
TEST(Strings, ToIntOrDefault) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"", 7},
      {"  \t", 7},
      {"x12", 0},
      {"12x", 12},
      {" -5", -5},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"99999999999999999999999", INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(USI::to_int_or_default(c.text, 7), c.expected) << c.text;
}

TEST(Strings, ParseInt64) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"64", true, 64},
      {" -3", true, -3},
      {"12abc", true, 12},
      {"abc", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
  };
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(USI::parse_int64(c.text, v), c.ok) << c.text;
    // The value is compared only on success. One above INT64_MAX is a failure here, not clamped as
    // in to_int_or_default.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Strings, PathCombine) {
  EXPECT_EQ(USI::path_combine("book", "a.db"), "book/a.db");
  EXPECT_EQ(USI::path_combine("book/", "a.db"), "book/a.db");
  // A backslash at the end counts as a separator too, so no slash is added.
  EXPECT_EQ(USI::path_combine("book\\", "a.db"), "book\\a.db");
  EXPECT_EQ(USI::path_combine("", "a.db"), "a.db");
}

TEST(Strings, Trims) {
  EXPECT_EQ(USI::trim_trailing_space("a b \t\r\n"), "a b");
  EXPECT_EQ(USI::trim_trailing_space(" \t"), "");
  // Spaces and digits are stripped in any mix until another character stops it: the 12 goes, while
  // the 9 before the "-" stays.
  EXPECT_EQ(USI::trim_trailing_space_and_digits("lnsgkgsnl/9 b - 12 \r"), "lnsgkgsnl/9 b -");
  EXPECT_EQ(USI::trim_trailing_space_and_digits("123"), "");
}

TEST(Strings, DiffersIgnoringCase) {
  EXPECT_FALSE(USI::differs_ignoring_case("Hash", "hASH"));
  // True means different, so a name that is only a prefix of the other counts as different.
  EXPECT_TRUE(USI::differs_ignoring_case("Hash", "Hash2"));
  EXPECT_TRUE(USI::differs_ignoring_case("Hash", "Hush"));
}

TEST(Strings, ReadTrimmedLineFailsAtEnd) {
  std::istringstream in("a  \r\n\nb");
  std::string line;
  ASSERT_TRUE(USI::read_trimmed_line(in, line));
  EXPECT_EQ(line, "a");
  // An empty line is a success, so callers must test the result and not the text to find the end.
  // A last line without a line end is read as well.
  ASSERT_TRUE(USI::read_trimmed_line(in, line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(USI::read_trimmed_line(in, line));
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(USI::read_trimmed_line(in, line));
}

TEST(Strings, ReadAllLinesAppendsNonEmptyLines) {
  const std::string path = testing::TempDir() + "read_all_lines.txt";
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read.
  std::ofstream(path) << "first \n\n \t\nsecond\r\n";
  std::vector<std::string> lines{"kept"};
  EXPECT_EQ(USI::read_all_lines(path, lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "first", "second"}));
  std::remove(path.c_str());
  // The file is gone now: the call returns 1 and leaves the three lines as they were.
  EXPECT_EQ(USI::read_all_lines(path, lines), 1);
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
