// Black-box protocol tests: every tests/<subsystem>/transcripts/*.txt is one case. The built
// engine runs in a fresh temporary working directory, talks through pipes, and its output is
// checked against the transcript. Files named threaded_*.txt form the suite
// TranscriptThreaded, which also runs under ThreadSanitizer.
//
// Transcript lines (the first character says what a line is; text starts after one blank):
//   # comment          ignored, as are empty lines
//   $ arg              one command-line argument, exactly the text ("$" alone: empty argument)
//   + name             create file `name` (folders too) in the working directory first;
//                      the "|" lines that follow are its lines ("+ name" alone: empty file)
//   | text             one line of the file above ("|" alone: an empty line)
//   > command          send the line to standard input, once every expectation above is met
//   < text             an output line equal to text, at or after the current output point
//   = text             the output line right after the last matched one equals text
//                      ("=" alone: an empty line)
//   ~ regex            like "<", the whole line matching the ECMAScript regex
//   ! regex            no output line of the whole run matches the regex
//   ? name             after the exit, file `name` holds exactly the "|" lines that follow
//   @ seconds          watchdog for this case (default 30, three times that under the
//                      sanitizers): a hang kills the engine and fails
// After the last line standard input is closed (end of input means "quit"); the engine must
// then exit with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
// GCC 12 warns falsely inside <regex> in sanitizer builds.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/engine_process.h"

namespace fs = std::filesystem;

namespace {

struct Step {
  char kind;         // '>', '<', '=', '~', '!'
  std::string text;  // command, line or regex
  int source_line;
};

struct WorkFile {
  std::string name;
  std::vector<std::string> lines;
  int source_line;
};

struct Script {
  std::vector<std::string> args;
  std::vector<WorkFile> files_before, files_after;
  std::vector<Step> steps;
  int timeout_s = 30;
};

// Text after the marker character and its one blank.
std::string payload(const std::string& line) { return line.size() > 2 ? line.substr(2) : ""; }

Script parse_transcript(const fs::path& path) {
  Script t;
  std::ifstream in(path);
  std::string line;
  std::vector<std::string>* open_file = nullptr;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const char kind = line[0];
    if (line.size() > 1 && line[1] != ' ')
      ADD_FAILURE() << path << ":" << n << ": marker must be followed by a blank: " << line;
    std::string text = payload(line);
    if (kind != '|') open_file = nullptr;
    switch (kind) {
      case '$':
        t.args.push_back(text);
        break;
      case '+':
        t.files_before.push_back({text, {}, n});
        open_file = &t.files_before.back().lines;
        break;
      case '?':
        t.files_after.push_back({text, {}, n});
        open_file = &t.files_after.back().lines;
        break;
      case '|':
        if (open_file)
          open_file->push_back(text);
        else
          ADD_FAILURE() << path << ":" << n << ": '|' line outside a file";
        break;
      case '@':
        t.timeout_s = std::atoi(text.c_str());
        break;
      case '>':
      case '<':
      case '=':
      case '~':
      case '!':
        t.steps.push_back({kind, text, n});
        break;
      default:
        ADD_FAILURE() << path << ":" << n << ": unknown marker in: " << line;
    }
  }
  return t;
}

bool line_matches(const Step& s, const std::string& line) {
  if (s.kind == '~' || s.kind == '!') return std::regex_match(line, std::regex(s.text));
  return line == s.text;
}

std::string join_output(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "  | " + l + "\n";
  return all;
}

// A case is its file; gtest shows the file name only.
struct TranscriptFile {
  fs::path path;
  friend void PrintTo(const TranscriptFile& f, std::ostream* os) { *os << f.path.filename(); }
};

std::vector<TranscriptFile> transcripts(bool threaded) {
  std::vector<TranscriptFile> found;
  for (const auto& subsystem : fs::directory_iterator(fs::path(TESTS_SOURCE_DIR))) {
    const fs::path folder = subsystem.path() / "transcripts";
    if (!fs::is_directory(folder)) continue;
    for (const auto& e : fs::directory_iterator(folder)) {
      const auto& p = e.path();
      if (p.extension() != ".txt") continue;
      if ((p.filename().string().rfind("threaded_", 0) == 0) == threaded) found.push_back({p});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.path < b.path; });
  return found;
}

void run_transcript(const fs::path& path) {
  const Script t    = parse_transcript(path);
  std::string templ = (fs::temp_directory_path() / "transcript-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  for (const auto& f : t.files_before) {
    fs::create_directories((dir / f.name).parent_path());
    std::ofstream out(dir / f.name);
    for (const auto& l : f.lines) out << l << "\n";
  }

  // The sanitizers slow the engine several times over; a watchdog still catches a hang.
#ifdef ENGINE_SANITIZED
  constexpr int slowdown = 3;
#else
  constexpr int slowdown = 1;
#endif
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(t.timeout_s * slowdown);
  std::vector<std::string> out;
  std::size_t next = 0;  // first output line not yet consumed by an expectation
  bool failed      = false;
  {
    EngineProcess engine(t.args, dir);
    ASSERT_TRUE(engine.started());
    bool output_open = true;
    for (const Step& s : t.steps) {
      if (failed) break;
      if (s.kind == '>') {
        engine.send(s.text);
        continue;
      }
      if (s.kind == '!') continue;
      // Search forward ('<', '~') or look at the very next line ('='), reading as needed.
      while (true) {
        bool found = false;
        for (; next < out.size(); ++next) {
          if (line_matches(s, out[next])) {
            found = true;
            ++next;
            break;
          }
          if (s.kind == '=') break;
        }
        if (found) break;
        if (s.kind == '=' && next < out.size()) {
          ADD_FAILURE() << path.filename().string() << ":" << s.source_line << ": expected line\n  "
                        << s.text << "\ngot\n  " << out[next] << "\noutput:\n"
                        << join_output(out);
          failed = true;
          break;
        }
        if (!output_open || !engine.read_more(out, deadline)) {
          output_open = false;
          ADD_FAILURE() << path.filename().string() << ":" << s.source_line
                        << (engine.timed_out() ? ": watchdog fired" : ": output ended")
                        << " before a line " << (s.kind == '~' ? "matching\n  " : "\n  ") << s.text
                        << "\noutput:\n"
                        << join_output(out);
          failed = true;
          break;
        }
      }
    }
    engine.close_input();
    while (output_open && engine.read_more(out, deadline)) {
    }
    const std::string status = engine.wait_exit(deadline);
    std::ifstream err_in(dir / ".stderr");
    std::stringstream err;
    err << err_in.rdbuf();
    if (status != "exit 0") {
      ADD_FAILURE() << path.filename().string() << ": engine ended with " << status
                    << (engine.timed_out() ? " (watchdog)" : "") << "\noutput:\n"
                    << join_output(out) << "stderr:\n"
                    << err.str();
      failed = true;
    }
  }
  for (const Step& s : t.steps) {
    if (s.kind != '!') continue;
    for (const auto& line : out)
      if (line_matches(s, line))
        ADD_FAILURE() << path.filename().string() << ":" << s.source_line << ": line\n  " << line
                      << "\nmatches the forbidden\n  " << s.text;
  }
  for (const auto& f : t.files_after) {
    EXPECT_TRUE(fs::exists(dir / f.name))
        << path.filename().string() << ":" << f.source_line << ": no file " << f.name;
    std::ifstream in(dir / f.name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, f.lines) << path.filename().string() << ":" << f.source_line << ": file "
                              << f.name << " differs";
  }
  if (!testing::Test::HasFailure())
    fs::remove_all(dir);
  else
    std::cerr << "working directory kept: " << dir << "\n";
}

std::string case_name(const testing::TestParamInfo<TranscriptFile>& info) {
  // Cases of the front end keep their bare names; the others carry their subsystem's.
  const std::string subsystem = info.param.path.parent_path().parent_path().filename().string();
  std::string name            = info.param.path.stem().string();
  if (subsystem != "usi") name = subsystem + "_" + name;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class Transcript : public testing::TestWithParam<TranscriptFile> {};
class TranscriptThreaded : public testing::TestWithParam<TranscriptFile> {};

TEST_P(Transcript, Run) { run_transcript(GetParam().path); }
TEST_P(TranscriptThreaded, Run) { run_transcript(GetParam().path); }

INSTANTIATE_TEST_SUITE_P(Usi, Transcript, testing::ValuesIn(transcripts(false)), case_name);
INSTANTIATE_TEST_SUITE_P(Usi, TranscriptThreaded, testing::ValuesIn(transcripts(true)), case_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TranscriptThreaded);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Transcript);

}  // namespace
