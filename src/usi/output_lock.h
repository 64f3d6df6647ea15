// The process-wide output lock: writing OutputLock::lock into a stream takes the output
// mutex, OutputLock::unlock releases it, so whole replies of different threads never mix.
// The mutex is not recursive: a writer takes it once per reply. `write_text` and
// `write_line` are the writers every reply goes through; `text_of` builds one piece from the
// parts a stream would write.
#pragma once
#include <iosfwd>
#include <mutex>
#include <sstream>
#include <string>

enum class OutputLock { lock, unlock };

std::mutex& output_mutex();
std::ostream& operator<<(std::ostream& os, OutputLock l);

// Writes the text to standard output as one piece under the output lock and flushes it.
void write_text(const std::string& text);
// The same for one line: the text and a line end.
void write_line(const std::string& line);

// What a stream writes of the parts, one after another, as one text.
template <typename... Parts>
std::string text_of(const Parts&... parts) {
  std::ostringstream os;
  (os << ... << parts);
  return os.str();
}
