#include "usi/command_input.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "search/thread.h"
#include "usi/engine_hooks.h"

namespace {

struct CommandInput {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;  // read, not yet taken by the loop
  size_t scanned = 0;             // leading lines already looked at while waiting
  bool requested = false;         // the reader is to read one more line
  bool at_end    = false;
  bool quit_seen = false;  // a "quit" waits in the queue
};

// Never destroyed: the reader may still wait on it while the process exits.
CommandInput& input() {
  static CommandInput* in = new CommandInput;
  return *in;
}

void reader_loop() {
  CommandInput& in = input();
  std::string line;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      in.changed.wait(lock, [&] { return in.requested; });
    }
    const bool ok = bool(std::getline(std::cin, line));
    std::lock_guard<std::mutex> lock(in.mutex);
    in.requested = false;
    if (ok)
      in.lines.push_back(line);
    else
      in.at_end = true;
    in.changed.notify_all();
    if (!ok) return;
  }
}

// Caller holds the mutex.
void request_line(CommandInput& in) {
  if (in.requested || in.at_end) return;
  in.requested = true;
  in.changed.notify_all();
}

std::string first_word(const std::string& line) {
  std::istringstream is(line);
  std::string word;
  is >> word;
  return word;
}

// Runs on the command-loop thread while it waits for the main search thread.
void serve_while_waiting() {
  CommandInput& in = input();
  std::lock_guard<std::mutex> lock(in.mutex);
  for (size_t i = in.scanned; i < in.lines.size();) {
    const std::string word = first_word(in.lines[i]);
    if (word == "stop" || word == "gameover" || word == "ponderhit") {
      if (word == "ponderhit")
        Hooks::ponderhit();
      else
        Hooks::set_stop(true);
      in.lines.erase(in.lines.begin() + i);  // done: must not act again on a later search
      continue;
    }
    in.quit_seen |= word == "quit";  // the loop still quits in turn
    ++i;
  }
  in.scanned = in.lines.size();
  // A queued "quit" ends every search that starts before the loop reaches it.
  if (in.quit_seen || in.at_end)
    Hooks::set_stop(true);
  else if (!Threads.stop.load(std::memory_order_acquire))
    request_line(in);  // read on only while the search still needs a command to end
}

}  // namespace

namespace USI {

void start_command_input() {
  // Reading must not flush standard output from the reader thread.
  std::cin.tie(nullptr);
  std::thread(reader_loop).detach();
  Threads.serve_while_waiting = serve_while_waiting;
}

bool read_command_line(std::string& line) {
  CommandInput& in = input();
  std::unique_lock<std::mutex> lock(in.mutex);
  if (in.lines.empty()) request_line(in);
  in.changed.wait(lock, [&] { return !in.lines.empty() || in.at_end; });
  if (in.lines.empty()) return false;
  line = std::move(in.lines.front());
  in.lines.pop_front();
  if (in.scanned > 0) --in.scanned;
  return true;
}

}  // namespace USI
