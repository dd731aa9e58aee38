#!/usr/bin/env bash
# Two monitors: an X server with two screens joined by Xinerama (800x600 and
# 1280x720). The window covers the primary one exactly, at its place, not the
# whole desktop. (Xvfb puts every Xinerama head at the origin and offers no
# second RandR output, so a primary away from the origin is covered by the
# placement unit test on the fake backend.)
# Called as: monitors.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session

cp "$1" "$work/halvex"
use_x_server 800x600 -screen 1 1280x720x24 +xinerama
xdpyinfo -ext XINERAMA | grep -q 'head #1: 1280x720' || fail "no second head: $(xdpyinfo -ext XINERAMA | tail -3)"

start_traced "$work/halvex" || fail "no window appeared: $(cat "$work/stderr")"
info=$(xwininfo -id "$window")
for expected in 'Absolute upper-left X: *0$' 'Absolute upper-left Y: *0$' 'Width: 800$' 'Height: 600$'; do
  grep -q "$expected" <<<"$info" || fail "window not over the primary head ($expected): $info"
done
xdotool windowfocus --sync "$window"
quit_with 20 q || fail "Q did not end the program"
[ "$app_status" -eq 0 ] || fail "exit status $app_status after Q"
echo "two heads: the window covers the primary 800x600 head at 0,0"
