#include "usi/strings.h"

namespace USI {
std::string trim_right(const std::string& text) {
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}
}  // namespace USI
