#include "usi/command_input.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "search/thread.h"
#include "usi/search_control.h"

namespace {

std::string first_word(const std::string& line) {
  std::istringstream is(line);
  std::string word;
  is >> word;
  return word;
}

struct Line {
  std::string text;
  std::string word;
  bool applied        = false;  // acted on while the loop waited ...
  uint64_t applied_at = 0;      // ... during the search after this many "go" lines
};

struct CommandInput {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Line> lines;      // read, not yet taken by the loop
  uint64_t gos_taken = 0;      // "go" lines taken by the loop so far
  bool requested     = false;  // the reader is to read one more line
  bool at_end        = false;
  bool quit_seen     = false;  // a "quit" waits in the queue
};

// Never destroyed: the reader may still wait on it while the process exits.
CommandInput& input() {
  static CommandInput* in = new CommandInput;
  return *in;
}

void reader_loop() {
  CommandInput& in = input();
  std::string text;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(in.mutex);
      in.changed.wait(lock, [&] { return in.requested; });
    }
    const bool ok = bool(std::getline(std::cin, text));
    std::lock_guard<std::mutex> lock(in.mutex);
    in.requested = false;
    if (ok)
      in.lines.push_back({text, first_word(text)});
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

// Runs on the command-loop thread while it waits for the main search thread. A command
// that ends or releases a search acts at once on the running one. It is used up, unless a
// queued "go" comes before it: then it stays for that search too.
void serve_while_waiting() {
  CommandInput& in = input();
  std::lock_guard<std::mutex> lock(in.mutex);
  bool later_search = false;
  for (auto it = in.lines.begin(); it != in.lines.end();) {
    later_search |= it->word == "go";
    in.quit_seen |= it->word == "quit";  // the loop still quits in turn
    const bool urgent = it->word == "stop" || it->word == "gameover" || it->word == "ponderhit";
    if (urgent && (!it->applied || it->applied_at != in.gos_taken)) {
      if (it->word == "ponderhit")
        USI::ponderhit();
      else
        USI::stop_search();
      if (!later_search) {
        it = in.lines.erase(it);
        continue;
      }
      it->applied    = true;
      it->applied_at = in.gos_taken;
    }
    ++it;
  }
  // A queued "quit" ends every search that starts before the loop reaches it.
  if (in.quit_seen || in.at_end)
    USI::stop_search();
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
  in.gos_taken += in.lines.front().word == "go";
  line = std::move(in.lines.front().text);
  in.lines.pop_front();
  return true;
}

}  // namespace USI
