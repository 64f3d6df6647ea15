// The diagnostic commands' output: whole lines, and the pieces of a line that fills while a
// test runs (its progress marks), each written under the output lock.
#pragma once
#include <sstream>
#include <string>

namespace Diag {

// The text and a line end, flushed.
void write_line(const std::string& text);
// Text without a line end, not flushed: a progress mark or the start of a line.
void write_text(const std::string& text);

// The parts written one after another as a stream writes them.
template <typename... Parts>
std::string text_of(const Parts&... parts) {
  std::ostringstream os;
  (os << ... << parts);
  return os.str();
}

}  // namespace Diag
