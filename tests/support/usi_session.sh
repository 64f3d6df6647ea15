#!/usr/bin/env bash
# Plays a file of USI commands into an engine and prints its replies but the lines that
# depend on the machine's speed ("info" lines, bench's time and speed lines).
# Usage: usi_session.sh COMMANDS_FILE ENGINE_COMMAND [ARG...] (e.g. qemu-aarch64 PATH).
# The commands go one by one; after a "go" it waits for the answer, because a "quit" read
# early would stop the search and make the result depend on timing.
set -u
commands=$1
shift
shown() { [[ $1 == info* || $1 == "Total time (ms) :"* || $1 == "Nodes/second"* ]] || echo "$1"; }
coproc ENGINE { timeout 300 "$@" 2>&1; }
# Bash drops the coprocess's variables once it has exited ("quit" comes before the end of
# its output): the pipes are kept under names of their own.
exec {to}>&"${ENGINE[1]}" {from}<&"${ENGINE[0]}"
exec {ENGINE[1]}>&- {ENGINE[0]}<&-
while read -r line; do
  echo "$line" >&"$to"
  [[ $line == go\ * ]] || continue
  while read -r reply <&"$from"; do
    shown "$reply"
    [[ $reply == bestmove* || $reply == "Nodes searched:"* ]] && break
  done
done <"$commands"
exec {to}>&-
while read -r reply <&"$from"; do shown "$reply"; done
wait
