#!/usr/bin/env bash
# Runs setup.sh's install step as a user whose PATH hides every tool and apt-get, once without
# sudo and once with a sudo that wants a password: the one line it prints must name each
# package that the goals need, once and in one go, with nothing on standard error.
set -u
setup=$(cd "$(dirname "$0")/../.." && pwd)/setup.sh
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
printf '#!/bin/sh\necho 1000\n' >"$bin/id" && chmod +x "$bin/id"
failed=0 passed=0

# PATH hides commands, not files: a header's package is expected only where it is missing.
header() { [ -e "$1" ] || printf ' %s' "$2"; }
native="make cmake g++$(header /usr/include/gtest/gtest.h libgtest-dev)$(header \
  /usr/include/benchmark/benchmark.h libbenchmark-dev)"
cross="g++-i686-linux-gnu g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user"

check() { # name expected-packages make-arguments...
  local name=$1 expected="missing: $2; as root run: apt-get install --no-install-recommends $2"
  local out err status
  shift 2
  out=$(PATH=$bin /bin/sh "$setup" --tools "$@" 2>"$bin/stderr")
  status=$? err=$(cat "$bin/stderr")
  if [ "$status" != 1 ]; then
    echo "FAIL $name: exit status $status, not 1"; failed=$((failed + 1))
  elif [ "$out" != "$expected" ]; then
    printf 'FAIL %s:\n  got      %s\n  expected %s\n' "$name" "$out" "$expected"; failed=$((failed + 1))
  elif [ -n "$err" ]; then
    echo "FAIL $name: standard error: $err"; failed=$((failed + 1))
  else
    echo "ok   $name"; passed=$((passed + 1))
  fi
}

for sudo in none password; do
  if [ $sudo = password ]; then
    printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$bin/sudo"
    chmod +x "$bin/sudo"
  fi
  check "default goal, sudo $sudo" "make cmake g++"
  check "clean, sudo $sudo" "make" clean
  check "run, sudo $sudo" "make cmake g++" run
  check "run and unit with a variable, sudo $sudo" "$native" run JOBS=4 unit
  check "deliverables, sudo $sudo" "make cmake g++ $cross" deliverables
  check "test, sudo $sudo" "$native clang-format $cross" test
done
echo "$passed passed, $failed failed"
[ $failed = 0 ]
