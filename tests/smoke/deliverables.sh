#!/usr/bin/env bash
# Runs each deliverable (the ARM ones under qemu-user) on "usi" + "quit" and checks
# the word size in the identification line and the "Hash" maximum of its build.
set -u
dist=${1:-dist}
failed=0
check() { # name runner expected-bits expected-hash-max
  local name=$1 runner=$2 bits=$3 hash_max=$4 out
  out=$(cd "$(mktemp -d)" && printf 'usi\nquit\n' | timeout 60 $runner "$OLDPWD/$dist/$name" 2>&1)
  if ! grep -q "^id name .* ${bits}noSSE\$" <<<"$out"; then
    echo "FAIL $name: no identification line ending in ' ${bits}noSSE'"; failed=1
  elif ! grep -q "^option name Hash type spin .* max $hash_max\$" <<<"$out"; then
    echo "FAIL $name: Hash maximum is not $hash_max"; failed=1
  elif ! grep -qx usiok <<<"$out"; then
    echo "FAIL $name: no usiok"; failed=1
  else
    echo "ok   $name"
  fi
}
check engine-x86   ""            32 2048
check engine-arm64 qemu-aarch64  64 1048576
check engine-armv7 qemu-arm      32 2048
[ $failed = 0 ] && echo "3 passed, 0 failed" || echo "smoke test failed"
exit $failed
