/*
 * Checks UsiOption, which holds a value as text with its type, range and change handler, and the
 * map that finds options by name regardless of case. Assigning a string goes through validation
 * and may run the handler, while assigning another UsiOption copies the whole option. Options
 * enter the map through define_from, which gives them the place they have in the listing. Later
 * changes to an option must keep that place.
 */
#include "usi/options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

namespace {

TEST(Options, ValidatedAssignment) {
  // A rejected text leaves the old value. Both ends of a spin range are allowed, and a text that
  // merely begins with a number in range is stored as written. Check values must be exactly "true"
  // or "false". A combo takes unknown texts but not an empty one, which a string option accepts.
  struct Case {
    UsiOption option;
    const char* value;
    const char* expected;
  } cases[] = {
      {UsiOption(int64_t(16), 1, 1024), "1024", "1024"},
      {UsiOption(int64_t(16), 1, 1024), "1", "1"},
      {UsiOption(int64_t(16), 1, 1024), "1025", "16"},
      {UsiOption(int64_t(16), 1, 1024), "0", "16"},
      {UsiOption(int64_t(16), 1, 1024), "", "16"},
      {UsiOption(int64_t(16), 1, 1024), "abc", "16"},
      {UsiOption(int64_t(16), 1, 1024), "12abc", "12abc"},
      {UsiOption(false), "True", "false"},
      {UsiOption(false), "true", "true"},
      {UsiOption(true), "false", "false"},
      {UsiOption({"A", "B"}, "A"), "C", "C"},
      {UsiOption({"A", "B"}, "A"), "", "A"},
      {UsiOption("eval"), "", ""},
  };
  for (auto& c : cases) {
    c.option = std::string(c.value);
    EXPECT_EQ(c.option.value(), c.expected) << c.option.type() << " := '" << c.value << "'";
  }
}

TEST(Options, HandlerRunsOnlyWhenStoredAndButtonsAlways) {
  int calls  = 0;
  auto count = [&](const UsiOption&) { ++calls; };
  UsiOption spin(int64_t(4), 1, 8, count);
  // 9 is above the maximum of 8, so nothing is stored and the handler stays silent.
  spin = std::string("9");
  EXPECT_EQ(calls, 0);
  spin = std::string("8");
  EXPECT_EQ(calls, 1);
  UsiOption button(count);
  button = std::string("");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(button.value(), "");
}

TEST(Options, NumericConversion) {
  EXPECT_EQ(int64_t(UsiOption(int64_t(-30000), -30000, 0)), -30000);
  EXPECT_EQ(int64_t(UsiOption(true)), 1);
  // For a string option the conversion asks whether the text is "true"; it does not read digits,
  // so "1" gives 0.
  EXPECT_EQ(int64_t(UsiOption("true")), 1);
  EXPECT_EQ(int64_t(UsiOption("1")), 0);
}

TEST(Options, NamesCompareWithoutCase) {
  UsiOptionMap map;
  UsiOption::define_from(map["Hash"], UsiOption(int64_t(16), 1, 64));
  EXPECT_EQ(map.count("hASH"), 1u);
  // The map keeps the spelling of the registration, whichever spelling is looked up.
  EXPECT_EQ(map.find("hash")->first, "Hash");
  // The names agree up to "bookd", then 'e' sorts before 'i'.
  EXPECT_TRUE(NoCaseLess()("BookDepthLimit", "bookdir"));
  EXPECT_FALSE(NoCaseLess()("bookdir", "BookDepthLimit"));
  EXPECT_TRUE(NoCaseLess()("Book", "book2"));
}

TEST(Options, ListingFollowsRegistrationAndShowsDefaults) {
  UsiOptionMap map;
  UsiOption::define_from(map["Zeta"], UsiOption(int64_t(3), 0, 9));
  UsiOption::define_from(map["alpha"], UsiOption({"x", "y"}, "y"));
  UsiOption::define_from(map["Go"], UsiOption());
  // Indexing alone creates an entry, but without define_from it must not appear in the listing.
  map["Unregistered"];
  // The listing must still show the default of 3, not the current 5.
  map["Zeta"] = std::string("5");
  std::ostringstream os;
  USI::print_options(os, map);
  EXPECT_EQ(os.str(),
            "option name Zeta type spin default 3 min 0 max 9\n"
            "option name alpha type combo default y var x var y\n"
            "option name Go type button\n");
}

TEST(Options, RedefineKeepsIndexAndHandler) {
  UsiOptionMap map;
  int calls = 0;
  UsiOption::define_from(map["A"], UsiOption(int64_t(1), 0, 9));
  UsiOption::define_from(map["B"], UsiOption(int64_t(4), 1, 8, [&](const UsiOption&) { ++calls; }));
  const uint64_t index = map["B"].insertion_index();
  // The value stays 4, so only the range changes and the handler is not called.
  UsiOption::redefine(map["B"], UsiOption(int64_t(4), 1, 16));
  EXPECT_EQ(calls, 0);
  // The new definition brings no handler, yet the change from 4 to 6 must reach the one given at
  // first.
  UsiOption::redefine(map["B"], UsiOption(int64_t(6), 1, 16));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(map["B"].insertion_index(), index);
  EXPECT_EQ(map["B"].max(), 16);
  map["B"] = std::string("7");
  EXPECT_EQ(calls, 2);
}

TEST(Options, CopiesCarryIndexAndHandler) {
  UsiOptionMap map;
  int calls = 0;
  UsiOption::define_from(map["A"], UsiOption("x", [&](const UsiOption&) { ++calls; }));
  UsiOption saved = map["A"];
  map["A"]        = std::string("y");
  // Restoring a copy does not call the handler: the two calls counted below come from "y" and "z".
  map["A"]        = saved;
  EXPECT_EQ(map["A"].value(), "x");
  EXPECT_EQ(map["A"].insertion_index(), saved.insertion_index());
  map["A"] = std::string("z");
  EXPECT_EQ(calls, 2);
}

TEST(Options, EnteringKingRuleIndexFallsBackToTheDefaultRule) {
  EXPECT_EQ(USI::entering_king_rule_index("NoEnteringKing"), 0);
  EXPECT_EQ(USI::entering_king_rule_index("TryRule"), 3);
  EXPECT_EQ(USI::entering_king_rule_index("CSARule27"), 2);
  // Rule names are matched with case, unlike option names.
  EXPECT_EQ(USI::entering_king_rule_index("tryrule"), 2);
  EXPECT_EQ(USI::entering_king_rule_index(""), 2);
}

// A search thread reads while the command loop assigns: it must see one whole value or the
// other, and ThreadSanitizer must find no race.
TEST(OptionsThreaded, ReadsDuringAssignmentSeeWholeValues) {
  UsiOption option("short");
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      const std::string v = option.value();
      // A failed assertion leaves only this lambda, so the reader ends early and the join below
      // still returns.
      ASSERT_TRUE(v == "short" || v == "a much longer value than the short one") << v;
    }
  });
  for (int i = 0; i < 20000; ++i)
    option = std::string(i % 2 ? "short" : "a much longer value than the short one");
  // Must come before the join, or the reader would loop forever.
  done = true;
  reader.join();
}

}  // namespace
