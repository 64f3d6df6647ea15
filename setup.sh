#!/bin/sh
# `./setup.sh run`, `./setup.sh test` (any make targets and variables): installs in one round
# every tool that those targets miss, make included, then runs make with the same arguments.
# The Makefile calls `./setup.sh --tools TARGET...` for the install alone, so that `make run`
# and `make test` do the same where make is there already.
set -eu

# command-or-file:package pairs; make itself comes with every target
build="cmake:cmake g++:g++"
native="$build /usr/include/gtest/gtest.h:libgtest-dev
        /usr/include/benchmark/benchmark.h:libbenchmark-dev"
format="clang-format:clang-format"
cross="$build i686-linux-gnu-g++:g++-i686-linux-gnu aarch64-linux-gnu-g++:g++-aarch64-linux-gnu
       arm-linux-gnueabihf-g++:g++-arm-linux-gnueabihf qemu-aarch64:qemu-user qemu-arm:qemu-user"

tools_of() { # make target; other words (variables, options, tool-free targets) need nothing
  case $1 in
    all | build | run) echo "$build" ;;
    unit | asan | tsan | bench) echo "$native" ;;
    format-check) echo "$format" ;;
    deliverables | smoke) echo "$cross" ;;
    test) echo "$native $format $cross" ;;
  esac
}

# The packages of the commands and files missing among the pairs, each named once.
missing() {
  list=""
  for pair; do
    cmd=${pair%%:*} pkg=${pair#*:}
    command -v "$cmd" >/dev/null 2>&1 || [ -e "$cmd" ] || case " $list " in
      *" $pkg "*) ;;
      *) list="${list:+$list }$pkg" ;;
    esac
  done
  echo "$list"
}

install_tools() { # make targets
  [ $# -gt 0 ] || set -- all
  pairs="make:make"
  for target; do pairs="$pairs $(tools_of "$target")"; done
  # shellcheck disable=SC2086 # the pairs are words
  packages=$(missing $pairs)
  [ -n "$packages" ] || return 0
  # sudo only without a prompt: with no terminal a prompt can only fail, after noise of its
  # own; the hint line says what to install instead.
  if [ "$(id -u)" = 0 ]; then
    sudo=""
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo="sudo -n"
  else
    sudo=none
  fi
  if [ "$sudo" = none ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "missing: $packages; as root run: apt-get install --no-install-recommends $packages"
    exit 1
  fi
  echo "installing: $packages"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086 # the packages are words
  $sudo env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends $packages >/dev/null
}

if [ "${1:-}" = --tools ]; then
  shift
  install_tools "$@"
else
  install_tools "$@"
  exec make "$@"
fi
