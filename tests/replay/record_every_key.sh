#!/usr/bin/env bash
# Records halvex-replay's run of every_key.keys at two sizes, with and without
# touch: its figures (--csv), particle dumps and frame captures, into OUT. Two
# recordings of builds that differ only in how the code is arranged must be
# identical file for file: diff -r OUT1 OUT2.
#   tests/replay/record_every_key.sh REPLAY OUT
# REPLAY may be halvex-replay.exe, run through Wine (WINE, default wine).
set -euo pipefail
replay=$1
out=$2
keys="$(cd "$(dirname "$0")" && pwd)/every_key.keys"
run=("$replay")
case "$replay" in *.exe) run=("${WINE:-wine}" "$replay"); keys=$(winepath -w "$keys") ;; esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
path() { case "$replay" in *.exe) winepath -w "$1" ;; *) echo "$1" ;; esac; }
for size in 1280x720 797x601; do
  for touch in plain touch; do
    name="$size-$touch"
    extra=()
    [ "$touch" = touch ] && extra=(--touch)
    args=(--keys "$keys" --frames 2400 --size "$size" --dir "$(path "$out/$name-dir")"
          --csv "$(path "$out/$name.csv")")
    for f in 100 600 900 1300 1700 1900 2200; do args+=(--dump "$f=$(path "$out/$name-dump$f.csv")"); done
    for f in 30 130 300 520 790 960 1130 1320 1540 1700 1800 1883 1925 1995 2250; do
      args+=(--shot "$f=$(path "$out/$name-shot$f.bmp")")
    done
    "${run[@]}" "${args[@]}" "${extra[@]}"
  done
done
