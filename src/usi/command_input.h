// Standard input of the command loop, read by a helper thread one line at a time on
// demand. While the loop waits for a running search (a second "go", "isready", a resize),
// the helper keeps reading and the commands that end or release a search ("stop",
// "gameover", "ponderhit", "quit", the end of input) act at once, so no wait can hang.
#pragma once
#include <string>

namespace USI {

// Called once as the command loop starts.
void start_command_input();
// The next line of standard input; false at its end.
bool read_command_line(std::string& line);

}  // namespace USI
