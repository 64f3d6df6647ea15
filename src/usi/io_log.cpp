#include "usi/io_log.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

#include "usi/output_lock.h"
#include "usi/text_file.h"

namespace {

// Shared by both echoes so that a line gets its prefix from whichever side starts it.
std::atomic<int> last_logged_char{'\n'};

// The input and output echoes may run on different threads (the command loop reads while a
// search thread prints), and both write into the one log file buffer.
std::mutex log_write_mutex;

// A write into the log that failed (a full disk, a file-size limit) ends the logging: the
// echoes then only pass the console through, and the console gets one line about it.
std::atomic<bool> log_failed{false};
std::atomic<bool> failure_unreported{false};
const std::string log_failure_line =
    "info string Error! : can't write file : io_log.txt , the log is off\n";

// Stands in front of a console buffer without a buffer of its own, so every character
// passes through at once and reaches the log in the order the program saw it.
class EchoStreamBuf : public std::streambuf {
 public:
  // The output echo reports a failed log, between two console lines.
  void attach(std::streambuf* wrapped, std::streambuf* log, bool reports) {
    wrapped_ = wrapped;
    log_     = log;
    reports_ = reports;
  }
  std::streambuf* wrapped() const { return wrapped_; }

 protected:
  int sync() override {
    {
      std::lock_guard<std::mutex> guard(log_write_mutex);
      if (!log_failed && log_->pubsync() != 0) fail();
    }
    report_failure();
    return wrapped_->pubsync();
  }
  int_type underflow() override { return wrapped_->sgetc(); }
  int_type uflow() override {
    int_type c = wrapped_->sbumpc();
    if (!traits_type::eq_int_type(c, traits_type::eof())) log(c, ">> ");
    return c;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    int_type result = wrapped_->sputc(traits_type::to_char_type(c));
    last_console_char_.store(c, std::memory_order_relaxed);
    log(c, "<< ");
    report_failure();
    return result;
  }

 private:
  void log(int_type c, const char* prefix) {
    std::lock_guard<std::mutex> guard(log_write_mutex);
    if (log_failed) return;
    bool written = true;
    if (last_logged_char.load(std::memory_order_relaxed) == '\n')
      written = log_->sputn(prefix, 3) == 3;
    written = written && !traits_type::eq_int_type(log_->sputc(traits_type::to_char_type(c)),
                                                   traits_type::eof());
    last_logged_char.store(c, std::memory_order_relaxed);
    if (!written) fail();
  }
  static void fail() {
    log_failed         = true;
    failure_unreported = true;
  }
  void report_failure() {
    if (!reports_ || last_console_char_.load(std::memory_order_relaxed) != '\n') return;
    if (failure_unreported.exchange(false))
      wrapped_->sputn(log_failure_line.data(), std::streamsize(log_failure_line.size()));
  }

  std::streambuf* wrapped_ = nullptr;
  std::streambuf* log_     = nullptr;
  bool reports_            = false;
  std::atomic<int> last_console_char_{'\n'};
};

class IoLogger {
 public:
  void switch_state(bool on) {
    if (on == file_.is_open()) return;
    if (on) {
      // A log file that cannot be created leaves the console as it was, with a line saying
      // so; a FIFO there would block the open.
      if (USI::refuse_irregular_file("io_log.txt")) return;
      file_.open("io_log.txt", std::ios::out | std::ios::trunc);
      if (!file_.is_open()) {
        write_line("info string Error! : can't write file : io_log.txt");
        return;
      }
      log_failed         = false;
      failure_unreported = false;
      std::lock_guard<std::mutex> guard(output_mutex());
      input_.attach(std::cin.rdbuf(), file_.rdbuf(), false);
      output_.attach(std::cout.rdbuf(), file_.rdbuf(), true);
      std::cin.rdbuf(&input_);
      std::cout.rdbuf(&output_);
      std::cout << "start logger" << std::endl;
    } else {
      {
        // Search threads print only under the output lock, so they never meet a half swap.
        std::lock_guard<std::mutex> guard(output_mutex());
        std::cout << "end logger" << std::endl;
        std::cout.rdbuf(output_.wrapped());
        std::cin.rdbuf(input_.wrapped());
      }
      file_.close();
    }
  }

 private:
  EchoStreamBuf input_, output_;
  std::ofstream file_;
};

}  // namespace

void switch_io_log(bool on) {
  // The echo buffers are never destroyed: another thread may still be inside one of them
  // while the globals go down. Only the switch-off runs at exit.
  static IoLogger* logger = new IoLogger;
  static struct OffAtExit {
    ~OffAtExit() { logger->switch_state(false); }
  } off_at_exit;
  logger->switch_state(on);
}
