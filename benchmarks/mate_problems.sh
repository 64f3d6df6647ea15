#!/usr/bin/env bash
# Runs "go mate MS" (default 3000) of an engine on every problem of the set and compares the
# answers with the reference lengths. One line per problem (answer kind, plies, ms, the
# reference, the SFEN), then the figures: mates found, their median and worst time, nomate
# proofs, timeouts, and the faults the reference shows (a nomate or a longer answer where a
# shorter mate exists, a timeout before the time). Usage: mate_problems.sh ENGINE [SET] [MS]
set -euo pipefail
engine=${1:?engine binary}
set_file=${2:-$(dirname "$0")/data/mate_problems.txt}
ms=${3:-3000}

source "$(dirname "$0")/engine_pipe.sh"
start_engine "$engine"
now_ms() { echo $(($(date +%s%N) / 1000000)); }

send "setoption name Threads value 4"
send "isready"
wait_for readyok
times=()
found=0 found_of_mates=0 mates=0 nomates=0 timeouts=0 false_nomates=0 too_long=0 early_timeouts=0
while IFS='|' read -r sfen reference; do
  [[ -z $sfen || $sfen == \#* ]] && continue
  sfen=$(echo $sfen)
  reference=$(echo $reference)
  send "position sfen $sfen"
  start=$(now_ms)
  send "go mate $ms"
  wait_for checkmate
  elapsed=$(($(now_ms) - start))
  answer=${reply#checkmate }
  kind=mate plies=0
  case $answer in
    nomate) kind=nomate ;;
    timeout) kind=timeout ;;
    *) plies=$(wc -w <<<"$answer") ;;
  esac
  read -r ref_kind ref_plies _ <<<"$reference"
  [[ $ref_kind == mate ]] && mates=$((mates + 1))
  case $kind in
    mate)
      found=$((found + 1))
      times+=("$elapsed")
      if [[ $ref_kind == mate ]]; then
        found_of_mates=$((found_of_mates + 1))
        ((plies > ref_plies + 2)) && too_long=$((too_long + 1))
      fi
      ;;
    nomate)
      nomates=$((nomates + 1))
      [[ $ref_kind == mate ]] && false_nomates=$((false_nomates + 1))
      ;;
    timeout)
      timeouts=$((timeouts + 1))
      ((elapsed < ms)) && early_timeouts=$((early_timeouts + 1))
      ;;
  esac
  echo "$kind $plies ${elapsed}ms ref:$ref_kind $sfen :: $answer"
done <"$set_file"
send quit

sorted=($(printf '%s\n' "${times[@]:-0}" | sort -n))
median=${sorted[$((${#sorted[@]} / 2))]}
worst=${sorted[$((${#sorted[@]} - 1))]}
echo "mates found: $found (of the $mates reference mates: $found_of_mates), median ${median} ms, worst ${worst} ms"
echo "nomate proofs: $nomates, timeouts: $timeouts"
echo "faults: nomate with a mate: $false_nomates, longer than the reference by more than 2 plies: $too_long, timeout before the time: $early_timeouts"
