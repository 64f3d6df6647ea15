#!/usr/bin/env bash
# Runs each deliverable (the ARM ones under qemu-user) on "usi" + "quit" and checks
# the word size in the identification line and the "Hash" maximum of its build; then
# checks that keys, move lists, perft, fixed single-thread searches, the bench node count and
# the time plans come out exactly as from the native engine (timings and "info" lines aside).
set -u
dist=$(cd "${1:-dist}" && pwd)
native=$(realpath "${2:-build/engine}")
here=$(cd "$(dirname "$0")" && pwd)
failed=0
# Lines that depend on the machine's speed are left out of the comparison.
shown() { [[ $1 == info* || $1 == "Total time (ms) :"* || $1 == "Nodes/second"* ]] || echo "$1"; }
# Sends the commands one by one; after a "go" it waits for the answer, because a "quit"
# read early would stop the search and make the result depend on timing.
same_play() { # runner binary
  local line reply
  (
    cd "$(mktemp -d)" || exit 1
    coproc ENGINE { timeout 300 $1 "$2" 2>&1; }
    # Bash drops the coprocess's variables once it has exited ("quit" comes before the end
    # of its output): the pipes are kept under names of their own.
    local to from
    exec {to}>&"${ENGINE[1]}" {from}<&"${ENGINE[0]}"
    exec {ENGINE[1]}>&- {ENGINE[0]}<&-
    while read -r line; do
      echo "$line" >&"$to"
      [[ $line == go\ * ]] || continue
      while read -r reply <&"$from"; do
        shown "$reply"
        [[ $reply == bestmove* || $reply == "Nodes searched:"* ]] && break
      done
    done <"$here/cross_check_commands.txt"
    exec {to}>&-
    while read -r reply <&"$from"; do shown "$reply"; done
  )
}
check() { # name runner expected-bits expected-hash-max
  local name=$1 runner=$2 bits=$3 hash_max=$4 out name_path=$dist/$1
  out=$(cd "$(mktemp -d)" && printf 'usi\nquit\n' | timeout 60 $runner "$name_path" 2>&1)
  if ! grep -q "^id name .* ${bits}noSSE\$" <<<"$out"; then
    echo "FAIL $name: no identification line ending in ' ${bits}noSSE'"; failed=1
  elif ! grep -q "^option name Hash type spin .* max $hash_max\$" <<<"$out"; then
    echo "FAIL $name: Hash maximum is not $hash_max"; failed=1
  elif ! grep -qx usiok <<<"$out"; then
    echo "FAIL $name: no usiok"; failed=1
  elif [ "$(same_play "$runner" "$dist/$name")" != "$expected" ]; then
    echo "FAIL $name: keys, moves, perft or search differ from the native engine"; failed=1
  else
    echo "ok   $name"
  fi
}
expected=$(same_play "" "$native")
[ -n "$expected" ] || { echo "FAIL native engine gave no output"; exit 1; }
check engine-x86   ""            32 2048
check engine-arm64 qemu-aarch64  64 1048576
check engine-armv7 qemu-arm      32 2048
[ $failed = 0 ] && echo "3 passed, 0 failed" || echo "smoke test failed"
exit $failed
