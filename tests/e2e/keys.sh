#!/usr/bin/env bash
# Every key of the keyboard table, pressed with xdotool in a real X server,
# reaches the program's keyboard snapshot with its Windows virtual-key code,
# and with nothing else: held, the snapshot holds exactly the key's codes
# (a Shift, Ctrl or Alt key also the generic one), released, nothing. Read
# from the program's key trace (HALVEX_TRACE_KEYS). Q and Escape, which end
# the program, come last, each in a run of its own. In between, another
# window takes the focus with no window manager to minimise the program: a
# key that still reaches the program's window stays out of its snapshot.
# Called as: keys.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session

cp "$1" "$work/halvex"
use_x_server 1280x720
setxkbmap us

# X key name (or key code), then the codes the snapshot must hold while it is
# down. F1
# opens the help page, which only Space leaves, so Space follows it. The
# keypad keys are named as they are with Num Lock off, the Xvfb default.
table=(
  "a 41" "b 42" "c 43" "d 44" "e 45" "f 46" "g 47" "h 48" "i 49" "j 4a" "k 4b" "l 4c" "m 4d"
  "n 4e" "o 4f" "p 50" "r 52" "s 53" "t 54" "u 55" "v 56" "w 57" "x 58" "y 59" "z 5a"
  "1 31" "2 32" "3 33" "4 34" "5 35" "6 36" "7 37" "8 38" "9 39" "0 30" "equal bb" "minus bd"
  "BackSpace 08" "Tab 09" "Return 0d" "KP_Enter 0d" "Pause 13" "F1 70" "space 20"
  "Prior 21" "Next 22" "End 23" "Home 24" "Left 25" "Up 26" "Right 27" "Down 28" "Insert 2d" "Delete 2e"
  "KP_Insert 60" "KP_End 61" "KP_Down 62" "KP_Next 63" "KP_Left 64" "KP_Begin 65" "KP_Right 66"
  "KP_Home 67" "KP_Up 68" "KP_Prior 69" "KP_Multiply 6a" "KP_Add 6b" "KP_Subtract 6d" "KP_Delete 6e"
  "KP_Divide 6f"
  "F2 71" "F3 72" "F4 73" "F5 74" "F6 75" "F7 76" "F8 77" "F9 78" "F10 79" "F11 7a" "F12 7b"
  "Shift_L 10 a0" "Control_L 11 a2" "Alt_L 12 a4"
  # The right-hand ones by X key code: named, xdotool would press the
  # left-hand key with them.
  "62 10 a1" "105 11 a3" "108 12 a5"
)

# Presses and releases one key; the trace lines it caused must be exactly
# the held snapshot, then the empty one.
check_key() {
  local before lines
  before=$(grep -c '^keys:' "$work/stderr" || true)
  tap_expect "$@" || fail "$1"
  lines=$(grep '^keys:' "$work/stderr" | tail -n +$((before + 1)) | tr '\n' '|')
  [ "$lines" = "keys: ${*:2}|keys:|" ] || fail "$1: snapshots $lines, expected keys: ${*:2}|keys:|"
}

start_traced "$work/halvex" || fail "no window appeared: $(cat "$work/stderr")"
xdotool windowfocus --sync "$window"
for entry in "${table[@]}"; do
  # shellcheck disable=SC2086
  check_key $entry
done
echo "keys: ${#table[@]} keys reached the snapshot with their codes"

# The program's own rule for a window in the background, which SDL's reset of
# its keyboard state on focus loss does not make: with no window manager the
# program stays up (nothing minimises it), and a key event that reaches its
# window meanwhile (sent to it, as a stale keyboard state would hold the key)
# must stay out of its snapshot while it runs on.
program_window=$window
xev -geometry 100x100+0+0 >/dev/null 2>&1 &
xev_pid=$!
wait_for_window 20 --name '^Event Tester$' || { kill "$xev_pid"; fail "xev's window did not appear"; }
xdotool windowfocus --sync "$window"
window=$program_window
before=$(grep -c '^keys:' "$work/stderr" || true)
xdotool keydown --window "$window" 4
runs_on 20 10 || { kill "$xev_pid"; fail "the program stopped running"; }
xdotool keyup --window "$window" 4
kill "$xev_pid"
lines=$(grep '^keys:' "$work/stderr" | tail -n +$((before + 1)) | tr '\n' '|')
[ -z "$lines" ] || fail "a key sent to the window in the background reached the snapshot: $lines"
xdotool windowfocus --sync "$window"
check_key a 41
echo "keys: in the background no key reached the snapshot; focused again, A did"

# The two keys that end the program: their code reaches the snapshot, and
# the program ends with status 0.
for entry in "q 51" "Escape 1b"; do
  read -r name code <<<"$entry"
  [ -z "$app_pid" ] && { start_traced "$work/halvex" || fail "no window appeared"; xdotool windowfocus --sync "$window"; }
  quit_with 20 "$name" || fail "$name did not end the program"
  [ "$app_status" -eq 0 ] || fail "$name: exit status $app_status"
  [ "$(last_snapshot)" = "keys: $code" ] || fail "$name: last snapshot '$(last_snapshot)', expected 'keys: $code'"
done
echo "keys: q and Escape reached the snapshot and ended the program with status 0"
