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
same_play() { # runner binary
  (cd "$(mktemp -d)" && "$here/../support/usi_session.sh" "$here/cross_check_commands.txt" $1 "$2")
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
