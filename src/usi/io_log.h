// The protocol log "io_log.txt": while on, everything read from standard input and written
// to standard output is echoed into the file, lines prefixed ">> " (input) and "<< " (output).
#pragma once

void switch_io_log(bool on);
