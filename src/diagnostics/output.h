// The diagnostic commands write through the engine's locked writers (`write_line`,
// `write_text`); `text_of` builds one line from the parts a stream would write.
#pragma once
#include <sstream>
#include <string>

#include "usi/output_lock.h"

namespace Diag {

template <typename... Parts>
std::string text_of(const Parts&... parts) {
  std::ostringstream os;
  (os << ... << parts);
  return os.str();
}

}  // namespace Diag
