#include "usi/output_lock.h"

#include <iostream>

std::mutex& output_mutex() {
  // Never destroyed: the I/O log still writes under it while the globals go down at exit.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::ostream& operator<<(std::ostream& os, OutputLock l) {
  if (l == OutputLock::lock)
    output_mutex().lock();
  else if (l == OutputLock::unlock)
    output_mutex().unlock();
  return os;
}

void write_text(const std::string& text) {
  std::lock_guard<std::mutex> guard(output_mutex());
  std::cout << text << std::flush;
}

void write_line(const std::string& line) { write_text(line + "\n"); }
