// The built engine in a fresh temporary working directory, for the black-box tests that a
// transcript cannot express: fixtures that are no text files (FIFOs, devices), limits on
// the process, thousands of commands, measurements of the running process.
#pragma once
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
// GCC 12 warns falsely inside <regex> in sanitizer builds.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "scratch_folder.h"

class EngineSession {
 public:
  const std::filesystem::path& dir() const { return folder_.path; }

  void start(const std::vector<std::string>& args = {}, rlim_t address_space_bytes = 0,
             int timeout_s = 60, rlim_t file_size_bytes = 0) {
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    engine_ =
        std::make_unique<EngineProcess>(args, folder_.path, address_space_bytes, file_size_bytes);
  }
  EngineProcess& engine() { return *engine_; }
  void send(const std::string& line) { engine_->send(line); }

  // Reads on until an output line after the ones already waited for matches; false when the
  // output ended or the deadline passed first.
  bool wait_for(const std::string& regex) {
    const std::regex re(regex);
    for (;;) {
      for (; next_ < lines.size(); ++next_)
        if (std::regex_match(lines[next_], re)) {
          ++next_;
          return true;
        }
      if (!engine_->read_more(lines, deadline_)) return false;
    }
  }

  // Closes the input (end of input means "quit"), reads the rest and waits for the exit:
  // "exit 0" when all went well.
  std::string finish() {
    engine_->close_input();
    while (engine_->read_more(lines, deadline_)) {
    }
    return engine_->wait_exit(deadline_);
  }

  std::string output() const {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
  }
  std::string stderr_text() const {
    std::ifstream in(folder_.path / ".stderr");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::string> lines;  // every output line so far

 private:
  // Declared first, so the engine has ended before its folder goes.
  ScratchFolder folder_{"engine"};
  std::unique_ptr<EngineProcess> engine_;
  std::chrono::steady_clock::time_point deadline_;
  std::size_t next_ = 0;
};
