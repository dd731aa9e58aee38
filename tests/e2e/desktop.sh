#!/usr/bin/env bash
# The program among other windows under a real window manager (openbox) in a
# real X server. Another window that takes the focus (xev, opened beside it)
# leaves the program minimised and the other window visible and active; a key
# held at that moment is let go of in the program's snapshot; the program
# keeps running in the background. Activated again, it is back over the whole
# screen, on top, with its keys working. The window manager's Alt+Tab switches
# away and back the same way. Q then ends it with status 0.
# Called as: desktop.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session
other_pids=()
end_others() {
  local p
  for p in "${other_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  end_x_session
}
trap end_others EXIT

cp "$1" "$work/halvex"
use_x_server 1280x720
setxkbmap us

openbox --sm-disable >"$work/openbox.log" 2>&1 &
other_pids+=($!)
wait_until 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

# Active for the window manager and holding the keyboard focus.
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
iconic() { xprop -id "$1" WM_STATE | grep -q 'window state: Iconic'; }
# White pixels in the middle of where xev's window is (it is white inside).
white_in_other() {
  shot screen
  count_colour screen '#FFFFFF' 200x200+150+150
}
other_visible() { [ "$(white_in_other)" -gt 30000 ]; }
other_covered() { [ "$(white_in_other)" -lt 2000 ]; }
# Over the whole screen, on top of the others, viewable, active.
in_front() {
  local info
  info=$(xwininfo -id "$window")
  active_is "$window" && ! iconic "$window" &&
    grep -q 'Absolute upper-left X: *0$' <<<"$info" && grep -q 'Absolute upper-left Y: *0$' <<<"$info" &&
    grep -q 'Width: 1280$' <<<"$info" && grep -q 'Height: 720$' <<<"$info" &&
    grep -q 'Map State: IsViewable' <<<"$info" && xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE
}
in_background() { active_is "$other" && iconic "$window" && other_visible; }
panel_open() { [ "$(phase_space_axis)" -ge 90 ]; }
alt_tab() {
  xdotool keydown Alt_L
  xdotool key Tab
  xdotool keyup Alt_L
}

start_traced "$work/halvex" || fail "no window appeared: $(cat "$work/stderr")"
wait_until 20 in_front || fail "the program's window is not active and in front at the start"

# A quadrupole key held while another window opens and takes the focus.
xdotool keydown 4
wait_until 10 snapshot_is "keys: 34" || fail "4 held: snapshot '$(last_snapshot)'"
xev -geometry 300x300+100+100 >/dev/null 2>&1 &
other_pids+=($!)
program_window=$window
wait_for_window 20 --name '^Event Tester$' || fail "xev's window did not appear"
other=$window
window=$program_window
xdotool windowactivate "$other" 2>/dev/null || true
wait_until 20 snapshot_is "keys:" || fail "4 still held in the snapshot after the focus went: '$(last_snapshot)'"
xdotool keyup 4
wait_until 20 in_background || fail "another window activated: the program is not minimised behind a visible, active xev"
runs_on 20 10 || fail "the program does not run in the background"
echo "other window activated: it is visible and active, the program minimised and running, 4 let go of"

xdotool windowactivate "$window"
wait_until 20 in_front || fail "activated again: the program is not in front over the whole screen"
wait_until 20 other_covered || fail "activated again: xev still shows"
tap_expect 38 41 || fail "activated again: A"
wait_until 20 panel_open || fail "activated again: A did not open the phase-space graphs"
echo "activated again: in front, on top, over the whole screen; A works"

alt_tab
wait_until 20 in_background || fail "Alt+Tab: the program is not minimised behind a visible, active xev"
alt_tab
wait_until 20 in_front || fail "Alt+Tab back: the program is not in front over the whole screen"
wait_until 20 other_covered || fail "Alt+Tab back: xev still shows"
echo "Alt+Tab: away to xev and back"

quit_with 20 q || fail "Q did not end the program"
[ "$app_status" -eq 0 ] || fail "exit status $app_status after Q"
echo "desktop: Q ended the program with status 0"
