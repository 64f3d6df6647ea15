#include "usi/usi.h"

#include <iostream>
#include <vector>

#include "usi/command_input.h"
#include "usi/commands.h"
#include "usi/engine_hooks.h"
#include "usi/identification.h"
#include "usi/io_log.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

namespace USI {

namespace {

std::string trim_blanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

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
    std::cout << OutputLock::lock << "No such option: " << word << std::endl << OutputLock::unlock;
    return;
  }
  // Assigned outside the lock: a change handler may print under it.
  found->second = value;
  // The value in force, so that a rejected value is not reported as set.
  std::cout << OutputLock::lock << "Options[" << found->first << "] = " << found->second.value()
            << std::endl
            << OutputLock::unlock;
}

void command_loop(int argc, const char* const argv[]) {
  std::deque<std::string> queue = command_queue(argc, argv);
  start_command_input();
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
    is >> std::skipws >> word;

    if (word.empty() || word == "usinewgame" || word == "evalstat") continue;
    if (word == "usi") {
      std::cout << OutputLock::lock << engine_identification_text();
      print_options(std::cout, Options) << "usiok" << std::endl << OutputLock::unlock;
    } else if (word == "stop" || word == "quit" || word == "gameover")
      Hooks::set_stop(true);
    else if (word == "ponderhit")
      Hooks::ponderhit();
    else if (word == "log")
      switch_io_log(true);
    else if (word == "isready")
      cmd_isready();
    else if (word == "setoption")
      cmd_setoption(is);
    else if (word == "getoption")
      cmd_getoption(is);
    else if (word == "makebook")
      Hooks::cmd_makebook(is);
    else if (word == "bench")
      Hooks::cmd_bench(is);
    else if (word == "test")
      Hooks::cmd_test(is);
    else if (word == "s")
      Hooks::cmd_s();
    else if (is_board_command(word)) {
    } else
      option_shortcut(word, is);
  } while (word != "quit");
  Hooks::wait_until_idle();
}

}  // namespace USI
