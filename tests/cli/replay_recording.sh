#!/usr/bin/env bash
# Recording (E) in halvex-replay, which writes where the program's files go
# (--dir): each frame's row is halvex-replay's CSV row, then the panel's
# figures; a file already there is never replaced; a run killed with SIGKILL
# leaves a CSV whose every line is a whole row, equal to the replay's own; a
# folder that cannot be written is reported with the path and the reason, and
# the run goes on to its end.
# Usage: replay_recording.sh <halvex-replay>
set -euo pipefail
replay=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
killed=
trap '[ -n "$killed" ] && kill -9 "$killed" 2>/dev/null; end_scratch' EXIT
cd "$work"
columns=22
# The recording's rows cut to the replay's 16 columns must be rows of the replay's CSV.
rows_match() { # rows_match <recording> <replay csv>: prints how many rows, fails on a mismatch
  awk -F, -v n="$columns" 'NR == FNR { if (FNR > 1) replay[$1] = $0; next }
    FNR == 1 { next }
    NF != n { print "row " FNR " has " NF " fields" > "/dev/stderr"; bad = 1; exit }
    { row = $1; for (i = 2; i <= 16; i++) row = row "," $i
      if (!($1 in replay) || replay[$1] != row) { print "row " FNR " differs" > "/dev/stderr"; bad = 1; exit }
      rows++ }
    END { if (bad) exit 1; print rows + 0 }' "$2" "$1"
}

# On at tick 5, off at tick 100; a file of the clock's first number is there already.
printf '5 press E\n10 down 4\n60 up 4\n100 press E\n' >on_off.keys
mkdir out
echo "not to be replaced" >out/Halvex_00000.csv
"$replay" --keys on_off.keys --frames 130 --size 160x90 --dir out --csv on_off.csv >said 2>&1 ||
  fail "halvex-replay: status $?: $(cat said)"
[ "$(cat out/Halvex_00000.csv)" = "not to be replaced" ] || fail "the file already there was replaced"
made=()
for f in out/Halvex_*.csv; do [ "$f" = out/Halvex_00000.csv ] || made+=("$f"); done
[ ${#made[@]} = 1 ] || fail "recorded into: ${made[*]}"
recorded=${made[0]}
grep -q "^halvex: recording to $work/$recorded$" said || fail "the start was not announced with the path: $(cat said)"
grep -q "^halvex: recording ended: $work/$recorded$" said || fail "the end was not announced: $(cat said)"
head -n 1 "$recorded" | grep -q "^$(head -n 1 on_off.csv),rms_x_mm,rms_y_mm,emittance_x_mm_mrad,emittance_y_mm_mrad," ||
  fail "the recording's header: $(head -n 1 "$recorded")"
rows=$(rows_match "$recorded" on_off.csv) || fail "the recording's rows are not the replay's"
[ "$rows" = 95 ] || fail "$rows rows recorded, not the 95 frames from 5 to 99"

# Killed while it records: the file holds whole rows only, each the replay's.
printf '5 press E\n10 down 5\n40 up 5\n' >long.keys
"$replay" --keys long.keys --frames 100000 --size 160x90 --dir killed >/dev/null 2>&1 &
killed=$!
# Sets file to the recording once it holds more than 300 lines.
long_recording() {
  file=$(ls killed/Halvex_*.csv 2>/dev/null || true)
  [ -n "$file" ] && [ "$(wc -l <"$file")" -gt 300 ]
}
wait_until 60 long_recording || fail "the recording never reached 300 rows"
kill -9 "$killed"
wait "$killed" 2>/dev/null || true
killed=
[ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "the killed recording ends inside a row"
lines=$(wc -l <"$file")
"$replay" --keys long.keys --frames $((lines + 10)) --size 160x90 --dir whole --csv whole.csv >/dev/null 2>&1 ||
  fail "the whole run: status $?"
rows=$(rows_match "$file" whole.csv) || fail "the killed recording's rows are not the replay's"
[ "$rows" = $((lines - 1)) ] || fail "$rows of $((lines - 1)) rows checked"

# A folder nothing can be made in, even by root: the reason, the path, and the run goes on.
"$replay" --keys on_off.keys --frames 130 --size 160x90 --dir /proc --csv proc.csv >said 2>&1 ||
  fail "halvex-replay with an unwritable folder: status $?: $(cat said)"
grep -q '^halvex: cannot record: /proc/Halvex_[0-9]\{5\}\.csv: .' said || fail "no report of the failure: $(cat said)"
[ "$(wc -l <proc.csv)" = 131 ] || fail "the run did not go on: $(wc -l <proc.csv) lines of CSV"
echo "recording checked"
