#!/usr/bin/env bash
# A demonstration in the live window: `halvex --demo 03-focus` plays the
# exercise on frames of equal length; E records it without taking it over, and
# every recorded row is a row of halvex-replay's run of the same file (all but
# the frame number); then a key of the user's (A) hands control back: Shift,
# which the exercise holds, is up from then on, so no later step is a fifth of
# 12 mm any more, while the program runs on until Q.
# Called as: demo.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session
replay="$HALVEX_BINARY_DIR/tools/halvex-replay/halvex-replay"
exercise="$HALVEX_SOURCE_DIR/docs/exercises/03-focus.keys"

# The program writes beside itself (the recording too): run a copy.
cp "$1" "$work/halvex"
use_x_server 1280x720
(cd "$work" && exec "$work/halvex" --demo 03-focus >"$work/stdout" 2>"$work/stderr") &
app_pid=$!
wait_for_window 60 --pid "$app_pid" || fail "no window appeared (status $?): $(cat "$work/stderr")"
xdotool windowfocus --sync "$window" 2>/dev/null || true
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/stdout" "$work/stderr")"; }

recording() { ls "$work"/Halvex_*.csv 2>/dev/null | head -n 1; }
rows_at_least() { local f; f=$(recording); [ -n "$f" ] && [ "$(wc -l <"$f")" -gt "$1" ]; }
# Each key held until what it does shows, so the program sees one press however long its frames take.
hold_until 60 e rows_at_least 1 || { alive; fail "E did not start a recording: $(cat "$work/stdout")"; }
wait_until 60 rows_at_least 200 || { alive; fail "the recording stopped"; }
# After the hand-back, the frames' own steps: at least a few of them.
mark=$(wc -l <"$(recording)")
hold_until 60 a rows_at_least $((mark + 50)) || { alive; fail "the recording stopped"; }
alive
quit_with 60 q || fail "Q did not end the program"
[ "$app_status" -eq 0 ] || fail "the program ended with status $app_status"
file=$(recording)

"$replay" --keys "$exercise" --frames 1300 --size 320x200 --dir "$work/replay" --csv "$work/replay.csv" >/dev/null 2>&1 ||
  fail "halvex-replay: status $?"
# The recorded rows in order: at most the frame that started the demonstration
# (E may come as early as that), those of the demonstration (each a replay row,
# frame number aside), then those after the hand-back, none with a step of a fifth.
awk -F, 'NR == FNR { if (FNR > 1) { $1 = ""; replay[$0] = 1 }; next }
  FNR == 1 { next }
  { step = $3; NF = 16; $1 = "" }
  !after && ($0 in replay) { played++; next }
  !played { before++; next }
  { after++; if (step > 0.0023 && step < 0.0025) fifth++ }
  END { printf "%d %d %d %d\n", before, played, after, fifth }' "$work/replay.csv" "$file" >"$work/counts"
read -r before played after fifth <"$work/counts"
[ "$before" -le 1 ] || fail "$before recorded rows before the demonstration's first"
[ "$played" -ge 190 ] || fail "only $played recorded rows are the replay's (of $(($(wc -l <"$file") - 1)))"
[ "$after" -ge 40 ] || fail "after the hand-back only $after rows"
[ "$fifth" = 0 ] || fail "after A, $fifth of the $after steps are still a fifth: the demonstration held Shift"
grep -q "^halvex: recording to $file$" "$work/stdout" || fail "the recording was not announced: $(cat "$work/stdout")"
echo "demo: $played frames played as halvex-replay plays them, then $after of the user's"
