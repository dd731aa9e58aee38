#!/usr/bin/env bash
# halvex.exe under Wine in a virtual X server, driven with xdotool as a person
# would: the window covers the screen; the lattice file appears beside the
# program byte for byte; the main row's - and + slow and speed the beam; Ctrl+S writes a BMP of the screen beside the program;
# F1 shows the help page and Space leaves it, A shows the phase-space axes, I
# the ring map; Alt+F4 does nothing; Q ends it with
# status 0; a close message from another program ends it with status 0; and on
# an X server without OpenGL it makes its fatal report and ends with status 1.
# Usage: wine_e2e.sh <halvex.exe>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=${HALVEX_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
# shellcheck source=wine_env.sh
source "$here/wine_env.sh"

wine_setup "${1:?usage: wine_e2e.sh <halvex.exe>}"
# A copy of the fresh prefix for the run without OpenGL, which has its own X server.
prefix_noglx="$work/prefix-noglx"
cp -a "$WINEPREFIX" "$prefix_noglx"

echo "-- start-up"
start_halvex
wait_for_halvex
echo "   window mapped $(seconds_between "$start_time" "$mapped_time") s after the start"
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
  /Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h "+" x "+" y}')
[ "$geometry" = "${screen_w}x${screen_h}+0+0" ] || fail "window geometry $geometry, not the whole screen"

wait_until 30 cmp -s "$game/orvel_sp.txt" "$source_dir/data/orvel_sp.txt" ||
  fail "orvel_sp.txt beside the program differs from data/orvel_sp.txt"
[ ! -e /orvel_sp.txt ] || fail "orvel_sp.txt written into the folder the program was started from"

echo "-- Ctrl+S"
# The main row's minus (as on a keyboard without a keypad, where it does
# what keypad minus does), pressed until the picture stands still, slows the
# beam to a near standstill, so that the saved picture can be compared with
# the screen. Presses that a slow frame misses are made up by the next ones.
drift=
slowed() {
  xdotool keydown minus
  shot still_a
  xdotool keyup minus
  shot still_b
  drift=$(changed_pixels still_a still_b)
  [ "$drift" -lt 100 ]
}
wait_until 60 slowed || fail "the picture did not stand still with main-row minus: $drift pixels changed between screenshots"
echo "   pixels changed between screenshots once slowed: $drift"
bmp=
bmp_written() {
  bmp=$(find "$game" -maxdepth 1 -name 'Halvex_[0-9][0-9][0-9][0-9][0-9].bmp' | head -n 1)
  [ -n "$bmp" ] && [ "$(stat -c %s "$bmp")" -eq $((54 + stride * screen_h)) ]
}
stride=$(((3 * screen_w + 3) / 4 * 4))
hold_until 30 ctrl+s bmp_written || fail "Ctrl+S wrote no complete Halvex_NNNNN.bmp beside the program: $(ls "$game")"
# Signature, file size, pixel offset, width, height, bits per pixel.
u32() { od -An -t u4 -j "$1" -N 4 "$bmp" | tr -d ' '; }
u16() { od -An -t u2 -j "$1" -N 2 "$bmp" | tr -d ' '; }
[ "$(head -c 2 "$bmp")" = "BM" ] || fail "$bmp has no BM signature"
[ "$(u32 2)" = $((54 + stride * screen_h)) ] || fail "$bmp file size field $(u32 2)"
[ "$(u32 10)" = 54 ] && [ "$(u32 18)" = "$screen_w" ] && [ "$(u32 22)" = "$screen_h" ] && [ "$(u16 28)" = 24 ] ||
  fail "$bmp header: offset $(u32 10), $(u32 18)x$(u32 22), $(u16 28) bits"
# The saved picture is the one on the screen (the beam barely moves now).
shot after_save
convert "$bmp" "$work/saved.png"
saved_diff=$(changed_pixels saved after_save)
[ "$saved_diff" -lt $((drift * 20 + 1000)) ] || fail "$bmp differs from the screen in $saved_diff pixels"
echo "   $(basename "$bmp"): ${screen_w}x${screen_h}, 24 bits, $saved_diff pixels off the screen;" \
  "no converter under Wine, so the BMP stays"

echo "-- keys change the picture"
help_gone() { ! help_page_shown "$1" && [ "$(count_colour "$1" '#00FFFF')" -lt 50 ]; }
hold_until 30 F1 shot_then help help_page_shown help || fail "F1: no help page ($seen)"
hold_until 30 space shot_then back help_gone back || fail "Space did not leave the help page ($seen)"
echo "   F1 showed the help page, Space left it"
# The beam, slowed as it was near the start, still lies along the position axes.
hold_until 30 a shot_then panel phase_space_shown panel 2 || fail "A: no phase-space axes ($seen)"
# The ring map in its three colours (bends, quadrupoles, the rest): where the
# compact placement gives it a small box, few of the bends' purple pixels show.
ring_map_drawn() {
  local n
  n=$(( $(count_colour "$1" '#800080') + $(count_colour "$1" '#800000') + $(count_colour "$1" '#008080') ))
  seen="$n pixels of the ring map's colours"
  [ "$n" -gt 100 ]
}
hold_until 30 i shot_then lattice ring_map_drawn lattice || fail "I: no ring map ($seen)"
echo "   A showed the phase-space axes, I the ring map ($seen)"
# The main row's plus (the = key), pressed until the beam moves again, speeds it up.
sped_up() {
  xdotool keydown equal
  shot moving_a
  xdotool keyup equal
  shot moving_b
  drift=$(changed_pixels moving_a moving_b)
  [ "$drift" -ge 100 ]
}
wait_until 60 sped_up || fail "main-row plus did not bring the motion back: $drift pixels changed between screenshots"
echo "   main-row minus slowed the beam to a standstill, main-row plus brought its motion back ($drift pixels)"

echo "-- Alt+F4 does nothing"
# The help page opening after it shows that the program has read Alt+F4 and gone on.
xdotool keydown alt keydown F4 keyup F4 keyup alt
hold_until 30 F1 shot_then after_alt_f4 help_page_shown after_alt_f4 ||
  fail "no help page after Alt+F4 ($seen; $(cat "$work/status" 2>/dev/null || echo running))"
[ ! -f "$work/status" ] || fail "Alt+F4 ended the program (status $(cat "$work/status"))"
xdotool search --onlyvisible --name '^2D Beam Simulation' >/dev/null || fail "Alt+F4 removed the window"
hold_until 30 space shot_then back help_gone back || fail "Space did not leave the help page ($seen)"

echo "-- Q quits"
hold_until 30 q exit_recorded || fail "Q did not end the program"
wait_for_exit 10
[ "$status" = 0 ] || fail "Q: exit status $status"
# Standard output holds one line: where the Ctrl+S picture went, and why it
# is still a BMP (there is no ImageMagick under Wine).
said=$(tr -d '\r' <"$work/stdout")
[ "$said" = "halvex: screenshot saved: $(winepath -w "$bmp" 2>/dev/null) (not converted to PNG: ImageMagick (magick) not found)" ] ||
  fail "Q: unexpected output: $said"

echo "-- a close message from another program"
start_halvex
wait_for_halvex
# Without /f, taskkill posts WM_CLOSE to the program's windows, as Windows' own does.
close_time=$(date +%s.%N)
wine taskkill /im halvex.exe >"$work/taskkill.log" 2>&1 || fail "taskkill: $(cat "$work/taskkill.log")"
wait_for_exit 30
[ "$status" = 0 ] || fail "WM_CLOSE: exit status $status"
echo "   ended $(seconds_between "$close_time" "$(date +%s.%N)") s after the close message was sent"

echo "-- fatal report on an X server without OpenGL"
wineserver -k 2>/dev/null || true
start_x_server display_noglx "${screen_w}x${screen_h}" -extension GLX || fail "no X server without GLX could be started"
# shellcheck disable=SC2154 # display_noglx is set by start_x_server
WINEPREFIX=$prefix_noglx DISPLAY=$display_noglx
export WINEPREFIX DISPLAY
start_halvex
wait_for_exit 60
[ "$status" = 1 ] || fail "no-OpenGL run: exit status $status, output: $(cat "$work/stdout")"
# Standard output is a text stream on Windows: each line end is CR LF.
printf '\r\n[FATAL ERROR] %s\r\n' "Can't Find A Suitable PixelFormat." >"$work/expected"
cmp "$work/stdout" "$work/expected" || fail "fatal line: $(od -c "$work/stdout" | head -n 5)"
# From the report's last write to the exit status being written: a busy
# machine can only lengthen this, never shorten it below the program's pause.
pause=$(seconds_between "$(stat -c %.9Y "$work/stdout")" "$(stat -c %.9Y "$work/status")")
echo "   reported, then ended $pause s later"
awk -v p="$pause" 'BEGIN{exit !(p >= 2.2)}' || fail "the fatal report ended the process after $pause s, not its 2.5 s pause"

echo "wine e2e: all checks passed"
