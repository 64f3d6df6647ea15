/*
 * Runs the "test" command: the line's next word is looked up in a table of lambdas, which read an
 * optional count or depth from the same stream and call the matching sub-command. Reading is
 * strictly left to right, so each word is consumed once and the rest of the line is left to the
 * sub-command. A refused count prints its own line and no test runs.
 */
#include "diagnostics/self_test.h"

#include <map>
#include <optional>
#include <string>

#include "diagnostics/search_runner.h"
#include "diagnostics/test_commands.h"
#include "usi/commands.h"
#include "usi/output_lock.h"

namespace Diag {

namespace {

constexpr const char* usage_text =
    "test unit               // UnitTest\n"
    "test rp                 // Random Player\n"
    "test rpbench            // Random Player bench\n"
    "test cm [depth]         // Cooperation Mate\n"
    "test checks             // Generate Checks Test\n"
    "test records [filename] // Read records.sfen Test\n"
    "test autoplay           // Auto Play Test\n"
    "test timeman            // Time Manager Test\n"
    "test exambook           // Examine Book\n"
    "test dumpsfen [filename]// dump gensfen's file";

// A game count: the default when the line has ended, 0 for a word without a leading number.
// A negative count would read as 2^64-1 games and a number beyond 64 bits as the largest
// one: both are refused.
std::optional<uint64_t> read_count(std::istringstream& is, uint64_t default_count) {
  // Extraction never succeeds with an empty word, so an empty result can only mean that the line
  // has ended.
  const std::string word = next_word(is, "");
  if (word.empty()) return default_count;
  const auto refuse = [&](const char* reason) -> std::optional<uint64_t> {
    write_line(text_of("info string test: ", reason, ": ", word));
    return std::nullopt;
  };
  if (word[0] == '-') return refuse("a negative count is refused");
  std::istringstream number(word);
  uint64_t n = 0;
  // A failed extraction leaves 0 when there are no digits and the largest value on overflow, so n
  // tells the two apart: "abc" gives 0, 18446744073709551616 is refused, and "12x" reads as 12.
  if (!(number >> n) && n != 0) return refuse("the count does not fit 64 bits");
  return n;
}

// Unlike a count, a depth is never refused: a word without a leading number gives 0, and one
// beyond 32 bits gives the nearest limit of int32_t.
int32_t read_depth(std::istringstream& is, int32_t default_depth) {
  const std::string word = next_word(is, "");
  if (word.empty()) return default_depth;
  std::istringstream number(word);
  int32_t depth = 0;
  number >> depth;
  return depth;
}

using SubCommand = void (*)(Position&, std::istringstream&);

// Words compared exactly.
const std::map<std::string, SubCommand> sub_commands = {
    {"unit", [](Position& pos, std::istringstream&) { test_unit(pos); }},
    {"rp",
     [](Position& pos, std::istringstream& is) {
       // The test is on the optional, not on the number: a count of 0 still calls the sub-command,
       // and only a refusal skips it.
       if (const auto n = read_count(is, 100000000)) test_rp(pos, *n);
     }},
    {"rpbench",
     [](Position& pos, std::istringstream& is) {
       if (const auto n = read_count(is, 50000)) test_rpbench(pos, *n);
     }},
    {"cm", [](Position&, std::istringstream& is) { test_cm(read_depth(is, 5)); }},
    {"checks",
     [](Position& pos, std::istringstream& is) {
       if (const auto n = read_count(is, 100000000)) test_checks(pos, *n);
     }},
    {"hand", [](Position&, std::istringstream&) { test_hand(); }},
    {"records", [](Position& pos, std::istringstream& is) { test_records(pos, is); }},
    {"autoplay",
     [](Position& pos, std::istringstream& is) {
       if (const auto n = read_count(is, 50000)) test_autoplay(pos, *n);
     }},
    {"timeman", [](Position&, std::istringstream&) { test_timeman(); }},
    {"exambook", [](Position& pos, std::istringstream&) { test_exambook(pos); }},
    {"bookcheck", [](Position& pos, std::istringstream& is) { test_bookcheck(pos, is); }},
};

}  // namespace

std::string next_word(std::istringstream& is, const std::string& default_word) {
  std::string word;
  return is >> word ? word : default_word;
}

// The wait comes first, so that the readiness step does not run under a search still in progress.
// Both steps happen before the word is looked up, even when only the usage text follows.
void cmd_test(Position& pos, std::istringstream& is) {
  wait_for_running_search();
  USI::ready_engine();
  const auto found = sub_commands.find(next_word(is, ""));
  if (found != sub_commands.end())
    found->second(pos, is);
  else
    write_line(usage_text);
}

}  // namespace Diag
