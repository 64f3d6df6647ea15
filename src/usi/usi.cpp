#include "usi/usi.h"

#include <map>
#include <ostream>
#include <vector>

#include "board/evaluate.h"
#include "board/movegen.h"
#include "book/makebook.h"
#include "diagnostics/bench.h"
#include "diagnostics/self_test.h"
#include "diagnostics/speed_s.h"
#include "usi/command_input.h"
#include "usi/commands.h"
#include "usi/identification.h"
#include "usi/io_log.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/search_control.h"
#include "usi/strings.h"

namespace USI {

namespace {

std::string trim_blanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// What the loop owns for its whole run.
struct LoopState {
  Position pos;
  StateList states;
};

// "go" hands the history to the pool, and a search that "bench" starts would free it: the
// position first moves onto a history of its own, the same position without its past.
void own_history(LoopState& loop) {
  if (loop.states) return;
  const std::string sfen = loop.pos.to_sfen();
  loop.states            = std::make_unique<std::deque<PositionState>>(1);
  loop.pos.set_from_sfen(sfen, &loop.states->back(), Threads.main());
}

void set_matsuri(LoopState& loop) {
  if (!loop.states) loop.states = std::make_unique<std::deque<PositionState>>(1);
  loop.pos.set_from_sfen(SFEN_MATSURI, &loop.states->back(), Threads.main());
}

// What a stream writer writes, as one text: a reply goes out whole, under the output lock.
template <typename Writer>
std::string text_of(Writer write) {
  std::ostringstream os;
  write(os);
  return os.str();
}

void write_usi_reply() {
  // Read before the lock is taken: the name file may report a problem under it.
  const std::string identification = engine_identification_text();
  write_text(identification +
             text_of([](std::ostream& os) { print_options(os, Options) << "usiok\n"; }));
}

using Handler = void (*)(LoopState&, std::istringstream&);

// Command words, compared exactly; any other word is taken as an option name.
const std::map<std::string, Handler> command_handlers = {
    {"usi", [](LoopState&, std::istringstream&) { write_usi_reply(); }},
    {"isready", [](LoopState& l, std::istringstream&) { cmd_isready(l.pos, l.states); }},
    {"setoption", [](LoopState&, std::istringstream& is) { cmd_setoption(is); }},
    {"getoption", [](LoopState&, std::istringstream& is) { cmd_getoption(is); }},
    {"position", [](LoopState& l, std::istringstream& is) { cmd_position(l.pos, is, l.states); }},
    {"sfen", [](LoopState& l, std::istringstream& is) { cmd_position(l.pos, is, l.states); }},
    {"go", [](LoopState& l, std::istringstream& is) { cmd_go(l.pos, is, l.states); }},
    {"stop", [](LoopState&, std::istringstream&) { stop_search(); }},
    {"quit", [](LoopState&, std::istringstream&) { stop_search(); }},
    {"gameover", [](LoopState&, std::istringstream&) { stop_search(); }},
    {"ponderhit", [](LoopState&, std::istringstream&) { ponderhit(); }},
    {"usinewgame", [](LoopState&, std::istringstream&) {}},
    {"evalstat", [](LoopState&, std::istringstream&) {}},
    {"log", [](LoopState&, std::istringstream&) { switch_io_log(true); }},
    {"d", [](LoopState& l,
             std::istringstream&) { write_line(text_of([&](std::ostream& os) { os << l.pos; })); }},
    {"key", [](LoopState& l, std::istringstream&) { write_line(key_text(l.pos)); }},
    {"eval", [](LoopState& l, std::istringstream&) { write_line(Eval::eval_text(l.pos)); }},
    {"side", [](LoopState& l, std::istringstream&) { write_line(side_text(l.pos)); }},
    {"moves",
     [](LoopState& l, std::istringstream&) {
       write_text(text_of([&](std::ostream& os) { MoveGen::write_legal_moves(os, l.pos); }));
     }},
    {"mated",
     [](LoopState& l, std::istringstream&) {
       write_text(text_of([&](std::ostream& os) { MoveGen::write_mated(os, l.pos); }));
     }},
    {"matsuri", [](LoopState& l, std::istringstream&) { set_matsuri(l); }},
    {"bench",
     [](LoopState& l, std::istringstream& is) {
       own_history(l);
       Diag::cmd_bench(l.pos, is);
     }},
    {"s", [](LoopState& l, std::istringstream&) { Diag::cmd_s(l.pos); }},
    // makebook and test would play on the loop position with histories of their own, which
    // end with them: the loop position starts afresh after them.
    {"makebook",
     [](LoopState& l, std::istringstream& is) {
       Book::cmd_makebook(l.pos, is);
       reset_to_start(l.pos, l.states);
     }},
    {"test",
     [](LoopState& l, std::istringstream& is) {
       Diag::cmd_test(l.pos, is);
       reset_to_start(l.pos, l.states);
     }},
};

}  // namespace

std::deque<std::string> command_queue(int argc, const char* const argv[]) {
  std::deque<std::string> queue;
  if (argc >= 3 && std::string(argv[1]) == "file") {
    std::vector<std::string> lines;
    read_all_lines(argv[2], lines);
    queue.assign(lines.begin(), lines.end());
    return queue;
  }
  std::string command;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = trim_blanks(argv[i]);
    if (arg == ",") {
      queue.push_back(command);
      command.clear();
    } else {
      command += arg + " ";
    }
  }
  if (!command.empty()) queue.push_back(command);
  return queue;
}

void option_shortcut(const std::string& word, std::istringstream& is) {
  std::string value;
  is >> value;
  auto found = Options.find(word);
  if (found == Options.end()) {
    write_line("No such option: " + word);
    return;
  }
  // Assigned outside the lock: a change handler may print under it.
  found->second = value;
  // The value in force, so that a rejected value is not reported as set.
  write_line("Options[" + found->first + "] = " + found->second.value());
}

void command_loop(int argc, const char* const argv[]) {
  std::deque<std::string> queue = command_queue(argc, argv);
  start_command_input();
  // A defined position from the first command on: the one "isready" leaves.
  LoopState loop;
  reset_to_start(loop.pos, loop.states);
  std::string command, word;
  do {
    if (!queue.empty()) {
      command = queue.front();
      queue.pop_front();
    } else if (!read_command_line(command)) {
      command = "quit";
    }
    std::istringstream is(command);
    word.clear();
    is >> word;
    if (word.empty()) continue;
    auto handler = command_handlers.find(word);
    if (handler != command_handlers.end())
      handler->second(loop, is);
    else
      option_shortcut(word, is);
  } while (word != "quit");
  Threads.main()->wait_until_idle();
}

}  // namespace USI
