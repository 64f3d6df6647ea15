#include "usi/commands.h"

#include <iostream>

#include "usi/engine_hooks.h"
#include "usi/options.h"
#include "usi/output_lock.h"

namespace USI {

void ready_engine() {
  Hooks::resize_hash(Options["Hash"]);
  Hooks::clear_search();
  Hooks::set_stop(false);
}

void cmd_isready() {
  ready_engine();
  std::cout << OutputLock::lock << "readyok" << std::endl << OutputLock::unlock;
}

void cmd_setoption(std::istringstream& is) {
  std::string word, name, value;
  while (is >> word && word != "value")
    if (word != "name") name += (name.empty() ? "" : " ") + word;
  while (is >> word) value += (value.empty() ? "" : " ") + word;

  auto found = Options.find(name);
  if (found != Options.end())
    found->second = value;
  else if (name != "USI_Hash")
    std::cout << OutputLock::lock << "Error! : No such option: " << name << std::endl
              << OutputLock::unlock;
}

void cmd_getoption(std::istringstream& is) {
  std::string name;
  is >> name;
  auto print = [](const std::string& option_name, const UsiOption& option) {
    std::cout << OutputLock::lock << "Options[" << option_name << "] == " << option.value()
              << std::endl
              << OutputLock::unlock;
  };
  if (name.empty()) {
    for (const auto& [option_name, option] : Options) print(option_name, option);
    return;
  }
  auto found = Options.find(name);
  if (found != Options.end())
    print(found->first, found->second);
  else
    std::cout << OutputLock::lock << "No such option: " << name << std::endl << OutputLock::unlock;
}

bool is_board_command(const std::string& word) {
  for (const char* w :
       {"position", "sfen", "go", "d", "key", "eval", "side", "moves", "mated", "matsuri"})
    if (word == w) return true;
  return false;
}

}  // namespace USI
