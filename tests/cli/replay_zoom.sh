#!/usr/bin/env bash
# The projector zoom in halvex-replay: Ctrl+Plus (the main row's or the
# keypad's) and Ctrl+Minus change the scale by one, from 1 to the largest that
# keeps 540 logical lines, Ctrl+0 gives it back to the automatic rule; with
# Ctrl the same keys leave the simulation's speed alone.
# Usage: replay_zoom.sh <halvex-replay>
set -euo pipefail
replay=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
cd "$work"
# Plus three times, minus once, 0; then the keypad's plus.
printf '5 down CTRL\n6 press PLUS\n8 press PLUS\n10 press PLUS\n12 press MINUS\n14 press 0\n16 up CTRL\n' >zoom.keys
printf '20 down CTRL\n21 press ADD\n23 up CTRL\n' >>zoom.keys
for case in "1920x1080|1 2 1 2" "3840x2160|2 3 4 3 2 3" "1280x720|1" "1920x1200|1 2 1 2"; do
  size=${case%%|*} want=${case#*|}
  HALVEX_TRACE_SCALE=1 "$replay" --keys zoom.keys --frames 30 --size "$size" --dir out --csv zoom.csv 2>trace ||
    fail "$size: status $?: $(cat trace)"
  got=$(sed -n 's/^scale: \([0-9]*\) .*/\1/p' trace | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "$size: the scale went $got, not $want"
  [ "$(awk -F, 'NR > 1 && $4 != 1' zoom.csv | wc -l)" = 0 ] || fail "$size: Ctrl with + or - changed the speed"
done
echo "zoom checked"
