// The process-wide output lock: writing OutputLock::lock into a stream takes the output
// mutex, OutputLock::unlock releases it, so whole replies of different threads never mix.
// The mutex is not recursive: a writer takes it once per reply. `write_text` and
// `write_line` are the writers every reply goes through.
#pragma once
#include <iosfwd>
#include <mutex>
#include <string>

enum class OutputLock { lock, unlock };

std::mutex& output_mutex();
std::ostream& operator<<(std::ostream& os, OutputLock l);

// Writes the text to standard output as one piece under the output lock and flushes it.
void write_text(const std::string& text);
// The same for one line: the text and a line end.
void write_line(const std::string& line);
