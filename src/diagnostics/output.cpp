/*
 * Prints each string to standard output while holding the output lock, so threads sharing it
 * cannot interleave.
 */
#include "diagnostics/output.h"

#include <iostream>

#include "usi/output_lock.h"

namespace Diag {

void write_line(const std::string& text) {
  std::cout << OutputLock::lock << text << std::endl << OutputLock::unlock;
}

void write_text(const std::string& text) {
  std::cout << OutputLock::lock << text << OutputLock::unlock;
}

}  // namespace Diag
