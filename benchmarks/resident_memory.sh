#!/usr/bin/env bash
# Resident memory of the engine with the default Hash 16 and 1, 4 and 5 search threads,
# once a short search has run, and what each thread beyond the fourth adds.
# Usage: resident_memory.sh ENGINE
set -u
engine=$(realpath "$1")
cd "$(mktemp -d)" || exit 1
resident_kb() { # threads
  local reply kb
  coproc ENGINE { exec "$engine"; }
  printf 'setoption name Threads value %s\nsetoption name Hash value 16\nisready\ngo depth 12\n' \
    "$1" >&"${ENGINE[1]}"
  while read -r reply <&"${ENGINE[0]}"; do [[ $reply == bestmove* ]] && break; done
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$ENGINE_PID/status")
  echo quit >&"${ENGINE[1]}"
  wait
  echo "$kb"
}
one=$(resident_kb 1)
four=$(resident_kb 4)
five=$(resident_kb 5)
echo "resident memory, Hash 16: Threads 1 $((one / 1024)) MB, Threads 4 $((four / 1024)) MB," \
  "Threads 5 $((five / 1024)) MB; each thread beyond the fourth $(((five - four) / 1024)) MB"
