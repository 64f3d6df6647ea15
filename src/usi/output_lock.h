// The process-wide output lock: writing OutputLock::lock into a stream takes the output
// mutex, OutputLock::unlock releases it, so whole replies of different threads never mix.
// The mutex is not recursive: a writer takes it once per reply.
#pragma once
#include <iosfwd>
#include <mutex>

enum class OutputLock { lock, unlock };

std::mutex& output_mutex();
std::ostream& operator<<(std::ostream& os, OutputLock l);
