// The built engine as a child process with its standard input and output on pipes, for the
// black-box tests: the protocol transcripts and the self-play games.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

class EngineProcess {
 public:
  // An empty `workdir` keeps this process's working directory and standard error; otherwise
  // the engine runs there and its standard error goes to the file ".stderr" in it. A
  // non-zero `address_space_bytes` limits the engine's address space, so that large
  // allocations fail as on a small machine; a non-zero `file_size_bytes` limits the size of
  // the files it writes, as "ulimit -f" does.
  explicit EngineProcess(const std::vector<std::string>& args = {},
                         const std::filesystem::path& workdir = {}, rlim_t address_space_bytes = 0,
                         rlim_t file_size_bytes = 0) {
    // A write after the engine quit fails with EPIPE instead of ending this process; the
    // checks of the output report what went wrong.
    signal(SIGPIPE, SIG_IGN);
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      if (!workdir.empty()) {
        const std::string err = (workdir / ".stderr").string();
        int fd                = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
      }
      for (int i = 3; i < 1024; ++i) close(i);
      if (address_space_bytes) {
        const rlimit limit{address_space_bytes, address_space_bytes};
        setrlimit(RLIMIT_AS, &limit);
      }
      if (file_size_bytes) {
        const rlimit limit{file_size_bytes, file_size_bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        // As from a shell: the engine itself must keep the limit from ending it.
        signal(SIGXFSZ, SIG_DFL);
      }
      if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(ENGINE_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ENGINE_BINARY, argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_fd_  = to_child[1];
    out_fd_ = from_child[0];
  }
  EngineProcess(const EngineProcess&)            = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;
  ~EngineProcess() {
    close_input();
    if (out_fd_ >= 0) close(out_fd_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void send(const std::string& line) {
    std::string data = line + "\n";
    if (in_fd_ >= 0 && write(in_fd_, data.data(), data.size()) < 0) close_input();
  }
  void close_input() {
    if (in_fd_ >= 0) close(in_fd_);
    in_fd_ = -1;
  }

  // Reads more output into `lines`; false on end of output or when the deadline passed.
  bool read_more(std::vector<std::string>& lines, std::chrono::steady_clock::time_point deadline) {
    while (true) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) {
        timed_out_ = true;
        return false;
      }
      pollfd p{out_fd_, POLLIN, 0};
      int r = poll(&p, 1, static_cast<int>(left));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) continue;
      char buf[4096];
      ssize_t got = read(out_fd_, buf, sizeof buf);
      if (got <= 0) {
        if (!partial_.empty()) lines.push_back(partial_);
        partial_.clear();
        return false;
      }
      bool new_line = false;
      for (ssize_t i = 0; i < got; ++i) {
        if (buf[i] == '\n') {
          lines.push_back(partial_);
          partial_.clear();
          new_line = true;
        } else {
          partial_ += buf[i];
        }
      }
      if (new_line) return true;
    }
  }

  // Waits for the exit; returns the status text, "exit 0" when all went well.
  std::string wait_exit(std::chrono::steady_clock::time_point deadline) {
    if (!started()) return "not started";
    while (true) {
      int status = 0;
      pid_t r    = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        reaped_ = true;
        if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
        return "killed by signal " + std::to_string(WTERMSIG(status));
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        timed_out_ = true;
        return "hang";
      }
      usleep(5000);
    }
  }
  bool timed_out() const { return timed_out_; }

 private:
  pid_t pid_ = -1;
  int in_fd_ = -1, out_fd_ = -1;
  bool reaped_ = false, timed_out_ = false;
  std::string partial_;
};
