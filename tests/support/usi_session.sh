#!/usr/bin/env bash
# Plays a file of USI commands into an engine and prints its replies but the "info" lines.
# Usage: usi_session.sh COMMANDS_FILE ENGINE_COMMAND [ARG...] (e.g. qemu-aarch64 PATH).
# The commands go one by one; after a "go" it waits for the answer, because a "quit" read
# early would stop the search and make the result depend on timing.
set -u
commands=$1
shift
coproc ENGINE { timeout 300 "$@" 2>&1; }
while read -r line; do
  echo "$line" >&"${ENGINE[1]}"
  [[ $line == go\ * ]] || continue
  while read -r reply <&"${ENGINE[0]}"; do
    [[ $reply == info* ]] || echo "$reply"
    [[ $reply == bestmove* || $reply == "Nodes searched:"* ]] && break
  done
done <"$commands"
exec {ENGINE[1]}>&-
while read -r reply <&"${ENGINE[0]}"; do [[ $reply == info* ]] || echo "$reply"; done
wait
