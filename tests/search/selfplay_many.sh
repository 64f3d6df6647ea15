#!/bin/sh
# Plays a few hundred self-play games (default 300) with the unit-test binary of a build folder:
#   tests/search/selfplay_many.sh [build folder] [games]
build=${1:-build}
SELFPLAY_GAMES=${2:-300} exec "$build/tests/unit_tests" --gtest_filter='SelfPlay.*'
