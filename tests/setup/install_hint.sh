#!/usr/bin/env bash
# Runs setup.sh's install step as a user whose PATH hides every tool: without sudo, and with a
# sudo that wants a password, the one line it prints must name each package that the goals
# need, once and in one go, with nothing on standard error; with a sudo that needs none, one
# apt-get call installs them all.
set -u
setup=$(cd "$(dirname "$0")/../.." && pwd)/setup.sh
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
tool() { printf '#!/bin/sh\n%s\n' "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
tool id 'echo 1000'
failed=0 passed=0

# PATH hides commands, not files: a header's package is expected only where it is missing.
header() { [ -e "$1" ] || printf ' %s' "$2"; }
native="make cmake g++$(header /usr/include/gtest/gtest.h libgtest-dev)$(header \
  /usr/include/benchmark/benchmark.h libbenchmark-dev)"
cross="g++-i686-linux-gnu g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user"

verdict() { # name got expected
  if [ "$2" = "$3" ]; then
    echo "ok   $1"; passed=$((passed + 1))
  else
    printf 'FAIL %s:\n--- got\n%s\n--- expected\n%s\n' "$1" "$2" "$3"; failed=$((failed + 1))
  fi
}
tools_step() { PATH=$bin /bin/sh "$setup" --tools "$@" 2>&1; echo "exit status $?"; }

hint() { # name expected-packages make-arguments...
  local name=$1 packages=$2
  shift 2
  verdict "$name" "$(tools_step "$@")" "missing: $packages; as root run: apt-get install \
--no-install-recommends $packages
exit status 1"
}

for sudo in none password; do
  [ $sudo = none ] || tool sudo 'echo "sudo: a password is required" >&2; exit 1'
  hint "default goal, sudo $sudo" "make cmake g++"
  hint "clean, sudo $sudo" "make" clean
  hint "run, sudo $sudo" "make cmake g++" run
  hint "run and unit with a variable, sudo $sudo" "$native" run JOBS=4 unit
  hint "deliverables, sudo $sudo" "make cmake g++ $cross" deliverables
  hint "test, sudo $sudo" "$native clang-format $cross" test
done

# sudo only records what it is asked to run; apt-get need only be found.
tool sudo "echo \"sudo \$*\" >>$bin/calls"
tool apt-get 'exit 1'
all="$native clang-format $cross"
verdict "test, sudo without a password" "$(tools_step test)
$(cat "$bin/calls")" "installing: $all
exit status 0
sudo -n true
sudo -n apt-get update -qq
sudo -n env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $all"

echo "$passed passed, $failed failed"
[ $failed = 0 ]
