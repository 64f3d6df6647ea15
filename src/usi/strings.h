// String helpers shared by the command loop, the option file and the books.
#pragma once
#include <string>

namespace USI {
// Removes trailing blanks, tabs, carriage returns and line feeds.
std::string trim_right(const std::string& text);
}  // namespace USI
