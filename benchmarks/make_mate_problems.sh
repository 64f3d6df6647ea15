#!/usr/bin/env bash
# Makes mate problems from the ends of self-play games: the engine plays itself (at a skill
# level that varies its moves) until one side has no move, and every position 1 to 15 plies
# before that end is written as an SFEN line. Usage: make_mate_problems.sh ENGINE GAMES
set -euo pipefail
engine=${1:?engine binary}
games=${2:-20}

source "$(dirname "$0")/engine_pipe.sh"
start_engine "$engine"

send "setoption name Threads value 1"
send "setoption name USI_SkillLevel value 12"
send "isready"
wait_for readyok
for ((g = 0; g < games; ++g)); do
  moves=()
  sfens=()
  for ((ply = 0; ply < 320; ++ply)); do
    send "position startpos moves ${moves[*]}"
    send "d"
    wait_for sfen
    sfens+=("${reply#sfen }")
    send "go depth 4"
    wait_for bestmove
    read -r _ move _ <<<"$reply"
    [[ $move == resign || $move == win ]] && break
    moves+=("$move")
  done
  # A game cut by the ply limit has no end to count back from.
  ((ply == 320)) && continue
  n=${#sfens[@]}
  for ((back = 1; back <= 15 && back < n; ++back)); do
    echo "${sfens[n - 1 - back]}"
  done
done
send quit
