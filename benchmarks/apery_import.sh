#!/usr/bin/env bash
# Wall time and peak memory of "makebook convert_from_apery" with the default options, the
# engine held to one processor, on three generated Apery books: 2,000 random games of 80
# plies, one line of 1,200 plies, and 12,500 games of 80 plies (about 1,000,000 records).
# Every engine named converts every book within a bound of time and of address space (the
# machine is shared); a run that meets a bound is reported as such, and a finished book is
# compared with the first engine's.
# Usage: apery_import.sh GENERATOR SECONDS MEGABYTES ENGINE...
set -u
generator=$(realpath "$1")
bound=$2
megabytes=$3
shift 3
engines=()
for engine in "$@"; do engines+=("$(realpath "$engine")"); done
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
"$generator" games 2000 80 1 games2000.bin
"$generator" line 1200 20261222 line1200.bin
"$generator" games 12500 80 2 games12500.bin
cpu=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
for book in games2000 line1200 games12500; do
  for i in "${!engines[@]}"; do
    printf 'makebook convert_from_apery %s.bin %s.%s.db\nquit\n' "$book" "$book" "$i" >input.txt
    /usr/bin/time -f '%e %M' -o time.txt bash -c 'ulimit -v "$1" && exec "${@:2}"' _ \
      $((megabytes * 1024)) timeout "$bound" taskset -c "$cpu" "${engines[$i]}" \
      <input.txt >output.txt 2>&1
    status=$?
    read -r wall kb < <(tail -n 1 time.txt)
    if [ "$status" -eq 124 ]; then
      echo "$book ${engines[$i]}: did not finish in $bound s (max RSS $((kb / 1024)) MB)"
      continue
    elif [ "$status" -ne 0 ]; then
      echo "$book ${engines[$i]}: ended with status $status after $wall s within $megabytes MB" \
        "of address space (max RSS $((kb / 1024)) MB)"
      continue
    fi
    summary=$(grep 'size of converted book' output.txt | tail -n 1)
    same=""
    if [ "$i" -gt 0 ] && [ -f "$book.0.db" ]; then
      cmp -s "$book.0.db" "$book.$i.db" && same="; same book" || same="; another book"
    fi
    echo "$book ${engines[$i]}: wall $wall s, max RSS $((kb / 1024)) MB; $summary$same"
  done
done
