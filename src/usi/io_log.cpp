#include "usi/io_log.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>
#include <streambuf>

#include "usi/output_lock.h"
#include "usi/text_file.h"

namespace {

// Shared by both echoes so that a line gets its prefix from whichever side starts it.
std::atomic<int> last_logged_char{'\n'};

// The input and output echoes may run on different threads (the command loop reads while a
// search thread prints), and both write into the one log file buffer.
std::mutex log_write_mutex;

// Stands in front of a console buffer without a buffer of its own, so every character
// passes through at once and reaches the log in the order the program saw it.
class EchoStreamBuf : public std::streambuf {
 public:
  void attach(std::streambuf* wrapped, std::streambuf* log) {
    wrapped_ = wrapped;
    log_     = log;
  }
  std::streambuf* wrapped() const { return wrapped_; }

 protected:
  int sync() override {
    {
      std::lock_guard<std::mutex> guard(log_write_mutex);
      log_->pubsync();
    }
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
    log(c, "<< ");
    return result;
  }

 private:
  void log(int_type c, const char* prefix) {
    std::lock_guard<std::mutex> guard(log_write_mutex);
    if (last_logged_char.load(std::memory_order_relaxed) == '\n') log_->sputn(prefix, 3);
    log_->sputc(traits_type::to_char_type(c));
    last_logged_char.store(c, std::memory_order_relaxed);
  }

  std::streambuf* wrapped_ = nullptr;
  std::streambuf* log_     = nullptr;
};

class IoLogger {
 public:
  void switch_state(bool on) {
    if (on == file_.is_open()) return;
    if (on) {
      // A log file that cannot be created leaves the console as it was; a FIFO there would
      // block the open.
      if (USI::refuse_irregular_file("io_log.txt")) return;
      file_.open("io_log.txt", std::ios::out | std::ios::trunc);
      if (!file_.is_open()) return;
      std::lock_guard<std::mutex> guard(output_mutex());
      input_.attach(std::cin.rdbuf(), file_.rdbuf());
      output_.attach(std::cout.rdbuf(), file_.rdbuf());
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
