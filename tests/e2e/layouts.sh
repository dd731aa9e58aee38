#!/usr/bin/env bash
# Letter keys on keyboard layouts of other scripts and on other Latin layouts,
# in a real X server, keys pressed by their position (X key codes, as a
# person's fingers find them): started under a Russian layout, the key at the
# A position opens the phase-space graphs; after the layout is changed to
# French while the program runs, the A of that layout (at the Q position)
# closes them; on Greek the A position opens them again, and back on Russian
# the key at the Q position ends the program with status 0. The key trace
# (HALVEX_TRACE_KEYS) shows each letter's code on the way.
# Called as: layouts.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session

cp "$1" "$work/halvex"
use_x_server 1280x720

# X key codes of the letter positions used (evdev, as Xvfb has them).
pos_q=24 pos_w=25 pos_a=38 pos_m=58 pos_semicolon=47

panel_open() { [ "$(phase_space_axis)" -ge 90 ]; }
panel_closed() { [ "$(phase_space_axis)" -eq 0 ]; }

# Taps the key at a position and waits for the snapshot to show the code.
tap() { tap_expect "$@" || fail "$layout: key code $1"; }

use_layout() {
  layout=$1
  setxkbmap "$layout"
}

use_layout ru
start_traced "$work/halvex" || fail "no window appeared: $(cat "$work/stderr")"
xdotool windowfocus --sync "$window"
wait_until 20 panel_closed || fail "the phase-space axes before any key"
tap $pos_a 41
wait_until 20 panel_open || fail "ru: the key at the A position did not open the phase-space graphs"
tap $pos_w 57
echo "ru: A and W by position; the A key opened the phase-space graphs"

# Changed while the program runs: the letters follow the French layout.
use_layout fr
tap $pos_w 5a
# M twice: it shows the measurement panel, which the graphs make room for,
# and hides it again, so the graphs' axis stays where it is looked for.
tap $pos_semicolon 4d
tap $pos_semicolon 4d
tap $pos_q 41
wait_until 20 panel_closed || fail "fr: the A key (at the Q position) did not close the phase-space graphs"
echo "fr: Z, M and A follow the layout; A closed the graphs"

# The M position carries ',' on French, which is no letter: held with W (Z),
# only Z's code is in the snapshot.
xdotool keydown $pos_m
tap $pos_w 5a
xdotool keyup $pos_m

use_layout gr
tap $pos_a 41
wait_until 20 panel_open || fail "gr: the key at the A position did not open the phase-space graphs"
echo "gr: the A position opened the graphs"

use_layout ru
quit_with 20 $pos_q || fail "ru: the key at the Q position did not end the program"
[ "$app_status" -eq 0 ] || fail "ru: exit status $app_status"
[ "$(last_snapshot)" = "keys: 51" ] || fail "ru: last snapshot '$(last_snapshot)', expected 'keys: 51'"
echo "ru: the key at the Q position ended the program with status 0"
