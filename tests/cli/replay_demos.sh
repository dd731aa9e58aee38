#!/usr/bin/env bash
# Demonstrations in halvex-replay: F2 to F9 play docs/exercises' eight scripts
# in order, from the start-up state whatever was switched on before (space
# charge, the FODO cell, the momentum spread, double speed), with the beams and
# steps of a run that plays the file from the start, figure for figure. A key
# of the script's own hands control back at once: Shift, which the exercise
# held, is up from then on, and the key acts.
# Usage: replay_demos.sh <halvex-replay> <docs/exercises>
set -euo pipefail
replay=$1
exercises=$2
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
cd "$work"
run() { # run <keys> <frames>: its CSV in <keys without .keys>.csv
  timeout 120 "$replay" --keys "$1" --frames "$2" --size 160x90 --dir "$work/out" --csv "$(basename "${1%.keys}").csv" ||
    fail "halvex-replay $1: status $?"
}
# The CSV's rows from frame $2 on, without the frame numbers.
rows_from() { awk -F, -v f="$2" 'NR > 1 && $1 >= f { $1 = ""; print }' "$1"; }

# Each demonstration is started at frame 30, after four toggles; its first frame is 31.
key=2
for file in "$exercises"/0[1-8]-*.keys; do
  name=$(basename "$file" .keys)
  printf '5 press C\n6 press F\n7 press D\n8 press ADD\n30 press F%d\n' "$key" >"started-$name.keys"
  cp "$file" "$name.keys"
  run "$name.keys" 300
  run "started-$name.keys" 331
  diff <(rows_from "$name.csv" 0 | head -n 299) <(rows_from "started-$name.csv" 31 | head -n 299) >/dev/null ||
    fail "F$key does not play $name as a run of the file from the start plays it"
  [ "$(rows_from "started-$name.csv" 31 | wc -l)" -ge 299 ] || fail "F$key: the run ended early"
  key=$((key + 1))
done
[ "$key" = 10 ] || fail "found $((key - 2)) exercises in $exercises, not 8"

# Exercise 3 holds Shift from its tick 9: a step is a fifth of 12 mm. A press
# of A at tick 130 (the demonstration's 100) hands control back: from then on
# the steps are whole.
printf '30 press F4\n130 press A\n' >taken.keys
run taken.keys 200
near() { # near <csv> <frame> <step>: that frame's row has that step
  awk -F, -v f="$2" -v want="$3" 'BEGIN { r = 1 } NR > 1 && $1 == f { d = $3 - want; r = !(d < 1e-12 && d > -1e-12) }
    END { exit r }' "$1"
}
near taken.csv 129 0.0024 || fail "during the demonstration the step is not a fifth of 12 mm: $(grep '^129,' taken.csv)"
near taken.csv 131 0.012 || fail "after A the step is not 12 mm, the demonstration still holds Shift: $(grep '^131,' taken.csv)"
echo "demonstrations checked"
