#!/usr/bin/env bash
# halvex.exe under Wine in a virtual X server, driven with xdotool as a person
# would: the window covers the screen; the lattice file appears beside the
# program byte for byte; Space, A and I change the picture; Ctrl+S writes a
# BMP of the screen beside the program; Alt+F4 does nothing; Q ends it with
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
wait_for_window
echo "   window mapped $(seconds_between "$start_time" "$mapped_time") s after the start"
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
  /Width:/{w=$NF} /Height:/{h=$NF} END{print w "x" h "+" x "+" y}')
[ "$geometry" = "${screen_w}x${screen_h}+0+0" ] || fail "window geometry $geometry, not the whole screen"

for i in $(seq 1 100); do [ -s "$game/orvel_sp.txt" ] && break; sleep 0.1; done
cmp "$game/orvel_sp.txt" "$source_dir/data/orvel_sp.txt" || fail "orvel_sp.txt beside the program differs from data/orvel_sp.txt"
[ ! -e /orvel_sp.txt ] || fail "orvel_sp.txt written into the folder the program was started from"

echo "-- keys change the picture"
# Keypad minus, pressed often, slows the beam to a near standstill, so that a
# key's effect stands out against the beam's own motion.
for i in $(seq 1 12); do hold_key KP_Subtract; done
sleep 0.5
shot still1
sleep 0.5
shot still2
drift=$(changed_pixels still1 still2)
echo "   pixels changed in 0.5 s without a key: $drift"
previous=still2
for key in space a i; do
  hold_key "$key"
  sleep 0.5
  shot "after_$key"
  changed=$(changed_pixels "$previous" "after_$key")
  echo "   pixels changed by $key: $changed"
  [ "$changed" -gt $((drift * 20 + 1000)) ] || fail "key $key changed $changed pixels, no more than the beam's own $drift"
  previous="after_$key"
done

echo "-- Ctrl+S"
hold_key ctrl s
bmp=""
for i in $(seq 1 100); do
  bmp=$(find "$game" -maxdepth 1 -name 'Halvex_[0-9][0-9][0-9][0-9][0-9].bmp' | head -n 1)
  [ -n "$bmp" ] && [ "$(stat -c %s "$bmp")" -gt 54 ] && break
  sleep 0.1
done
[ -n "$bmp" ] || fail "Ctrl+S wrote no Halvex_NNNNN.bmp beside the program"
sleep 0.5
# Signature, file size, pixel offset, width, height, bits per pixel.
u32() { od -An -t u4 -j "$1" -N 4 "$bmp" | tr -d ' '; }
u16() { od -An -t u2 -j "$1" -N 2 "$bmp" | tr -d ' '; }
stride=$(((3 * screen_w + 3) / 4 * 4))
[ "$(head -c 2 "$bmp")" = "BM" ] || fail "$bmp has no BM signature"
[ "$(u32 2)" = $((54 + stride * screen_h)) ] || fail "$bmp file size field $(u32 2)"
[ "$(stat -c %s "$bmp")" = $((54 + stride * screen_h)) ] || fail "$bmp is $(stat -c %s "$bmp") bytes"
[ "$(u32 10)" = 54 ] && [ "$(u32 18)" = "$screen_w" ] && [ "$(u32 22)" = "$screen_h" ] && [ "$(u16 28)" = 24 ] ||
  fail "$bmp header: offset $(u32 10), $(u32 18)x$(u32 22), $(u16 28) bits"
# The saved picture is the one on the screen (the beam barely moves now).
shot after_save
convert "$bmp" "$work/saved.png"
saved_diff=$(changed_pixels saved after_save)
[ "$saved_diff" -lt $((drift * 20 + 1000)) ] || fail "$bmp differs from the screen in $saved_diff pixels"
echo "   $(basename "$bmp"): ${screen_w}x${screen_h}, 24 bits, $saved_diff pixels off the screen;" \
  "no converter under Wine, so the BMP stays"

echo "-- Alt+F4 does nothing"
hold_key alt F4
sleep 1
[ ! -f "$work/status" ] || fail "Alt+F4 ended the program (status $(cat "$work/status"))"
xdotool search --onlyvisible --name '^2D Beam Simulation' >/dev/null || fail "Alt+F4 removed the window"

echo "-- Q quits"
hold_key q
wait_for_exit 10
[ "$status" = 0 ] || fail "Q: exit status $status"
# Standard output holds one line: where the Ctrl+S picture went.
said=$(tr -d '\r' <"$work/stdout")
[ "$said" = "halvex: screenshot saved: $(winepath -w "$bmp" 2>/dev/null)" ] || fail "Q: unexpected output: $said"

echo "-- a close message from another program"
start_halvex
wait_for_window
sleep 1
# Without /f, taskkill posts WM_CLOSE to the program's windows, as Windows' own does.
close_time=$(date +%s.%N)
wine taskkill /im halvex.exe >"$work/taskkill.log" 2>&1 || fail "taskkill: $(cat "$work/taskkill.log")"
wait_for_exit 10
[ "$status" = 0 ] || fail "WM_CLOSE: exit status $status"
echo "   ended $(seconds_between "$close_time" "$(date +%s.%N)") s after the close message was sent"

echo "-- fatal report on an X server without OpenGL"
wineserver -k 2>/dev/null || true
start_x_server display_noglx "${screen_w}x${screen_h}" -extension GLX || fail "no X server without GLX could be started"
WINEPREFIX=$prefix_noglx DISPLAY=$display_noglx
export WINEPREFIX DISPLAY
start_halvex
for i in $(seq 1 300); do [ -s "$work/stdout" ] || [ -f "$work/status" ] && break; sleep 0.1; done
reported_time=$(date +%s.%N)
wait_for_exit 30
ended_time=$(date +%s.%N)
[ "$status" = 1 ] || fail "no-OpenGL run: exit status $status, output: $(cat "$work/stdout")"
# Standard output is a text stream on Windows: each line end is CR LF.
printf '\r\n[FATAL ERROR] %s\r\n' "Can't Find A Suitable PixelFormat." >"$work/expected"
cmp "$work/stdout" "$work/expected" || fail "fatal line: $(od -c "$work/stdout" | head -n 5)"
pause=$(seconds_between "$reported_time" "$ended_time")
echo "   reported, then ended $pause s later"
awk -v p="$pause" 'BEGIN{exit !(p >= 2.2)}' || fail "the fatal report ended the process after $pause s, not its 2.5 s pause"

echo "wine e2e: all checks passed"
