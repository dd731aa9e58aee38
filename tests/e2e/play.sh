#!/usr/bin/env bash
# Plays the real program in a real X server with xdotool, as a person would,
# and tells the pictures apart from screenshots of the root window: F1 shows
# the help page and Space returns to the beam; the Pause key holds the beam
# still and lets it go on; holding 4 squeezes the beam in
# one plane and widens it in the other, and Space makes it round again; I shows the ring map and the lattice
# texts, the main row's + and - change the speed shown there, and I again leaves; A shows the phase-space panel; Ctrl+S writes a
# screenshot into the program's folder; Q ends the program with status 0.
# Called as: play.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session
keep=${HALVEX_PLAY_KEEP:-}  # a folder to keep the screenshots of a failed run in
keep_shots() {
  if [ $? -ne 0 ] && [ -n "$keep" ]; then cp "$work"/*.png "$keep"/ 2>/dev/null || true; fi
  end_x_session
}
trap keep_shots EXIT

# The program writes its lattice file and screenshots beside itself: run a copy.
cp "$1" "$work/halvex"
program="$work/halvex"

use_x_server 1280x720

(cd "$work" && exec "$program" >"$work/stdout" 2>"$work/stderr") &
app_pid=$!
wait_for_window 60 --pid "$app_pid" ||
  fail "no window appeared (status $?): $(cat "$work/stderr")"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# Every check below polls the screen until it holds, within a bound far longer
# than any frame on a busy machine takes: a check that still fails then fails.
bound=30
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/stdout" "$work/stderr")"; }
# The spread of the beam: rms horizontal and vertical distance from the mean
# of the lit pixels within radius r of (cx, cy), and the count, from a
# 1280x720 screenshot.
beam_spread() {
  convert "$work/$1.png" -depth 8 rgb:- | python3 -c '
import math, sys
cx, cy, r = (int(v) for v in sys.argv[1:4])
data = sys.stdin.buffer.read()
xs, ys = [], []
for y in range(cy - r, cy + r + 1):
    row = y * 1280 * 3
    for x in range(cx - r, cx + r + 1):
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r: continue
        p = row + x * 3
        if data[p] > 200 and data[p + 1] > 200 and data[p + 2] > 200: xs.append(x); ys.append(y)
n = len(xs)
if n < 50: print(0, 0, n); sys.exit()
mx, my = sum(xs) / n, sum(ys) / n
print("%.2f %.2f %d" % (math.sqrt(sum((x - mx) ** 2 for x in xs) / n), math.sqrt(sum((y - my) ** 2 for y in ys) / n), n))
' "$2" "$3" "$4"
}

# Free space: the caption at the top left, a round beam in the aperture.
free_space_shown() {
  alive
  read -r sx sy n <<<"$(beam_spread free 640 360 320)"
  gt "$(mean_of free 300x20+0+0)" 0.02 && [ "$n" -ge 50 ]
}
shot_until $bound free free_space_shown || fail "no caption in the top left corner or no beam ($n lit pixels)"
gt "$sx" 0 && awk -v a="$sx" -v b="$sy" 'BEGIN { exit !(a / b < 1.25 && b / a < 1.25) }' ||
  fail "the beam is not round at the start: spread $sx x $sy"
echo "free space: caption, round beam ($sx x $sy px, $n lit pixels)"

# F1: the help page in place of the beam, its key list in cyan; Space returns.
help_shown() { alive && help_page_shown help; }
hold_until $bound F1 shot_then help help_shown || fail "help page: $seen"
beam_shown() {
  alive
  read -r sx sy n <<<"$(beam_spread "$1" 640 360 320)"
  [ "$n" -ge 50 ]
}
hold_until $bound space shot_then back beam_shown back || fail "no beam after leaving the help page"
echo "help: key list shown ($seen), Space returned to the beam"

# The keyboard's Pause key: the beam, which moves from frame to frame, holds
# still while the program goes on drawing (its CPU time grows), under the
# yellow word at the left; Pause again and it moves on.
pipe_of() { convert "$work/$1.png" -crop 300x300+490+210 +repage "$work/$1-pipe.png"; }
pipe_diff() { compare -metric AE "$work/$1-pipe.png" "$work/$2-pipe.png" null: 2>&1 || true; }
moved_from() { alive && shot "$2" && pipe_of "$2" && [ "$(pipe_diff "$1" "$2")" -gt 0 ]; }
shot moving && pipe_of moving
wait_until $bound moved_from moving moved || fail "the beam did not move before the pause"
notice_shown() { alive && shot paused && [ "$(count_colour paused '#FFFF00' 300x400+0+0)" -gt 50 ]; }
hold_until $bound Pause notice_shown || fail "the Pause key did not pause: no notice at the left"
pipe_of paused
runs_on $bound 20 || fail "the paused program stopped running"
shot still && pipe_of still
[ "$(pipe_diff paused still)" -eq 0 ] || fail "the beam moved while paused: $(pipe_diff paused still) pixels changed"
hold_until $bound Pause moved_from still resumed || fail "a second Pause did not let the beam move on"
echo "pause: the Pause key held the beam still and let it go on"

# Holding 4 focuses one plane and defocuses the other, and shows the pole faces.
squeezed() {
  beam_shown squeezed && [ "$(count_colour squeezed '#FF3333')" -gt 100 ] &&
    awk -v a="$sx" -v b="$sy" 'BEGIN { exit !(a / b > 1.4 || b / a > 1.4) }'
}
hold_until $bound 4 shot_then squeezed squeezed ||
  fail "holding 4: beam $sx x $sy px ($n lit pixels), $(count_colour squeezed '#FF3333') pole-face pixels"
echo "key 4: beam $sx x $sy px, pole faces shown"

# I: the ring map in purple and the lattice texts in white; I again leaves.
# Space: the round beam of the start again.
round_beam() {
  beam_shown renewed && awk -v a="$sx" -v b="$sy" 'BEGIN { exit !(a / b < 1.25 && b / a < 1.25) }'
}
hold_until $bound space shot_then renewed round_beam || fail "Space did not make a round beam again: $sx x $sy px"
lattice_shown() {
  alive && ring_map_shown lattice || return 1
  texts=$(count_colour lattice '#FFFFFF' 230x50+1050+174)
  [ "$texts" -gt 20 ]
}
hold_until $bound i shot_then lattice lattice_shown ||
  fail "lattice mode: ring map $seen, lattice texts ${texts:-no} white pixels"
[ "$(count_colour free '#800080')" -eq 0 ] || fail "free space shows purple"
[ "$(count_colour free '#FFFFFF' 230x50+1050+174)" -eq 0 ] || fail "free space: white where the lattice texts go"
# The main row's + (the = key) and - act as the keypad's: + changes the
# lattice texts' speed line (in the right-hand column, where 1280x720's
# compact placement puts the lattice texts), and - brings back the one
# before. Only the line's white text counts: the ring map near it moves with
# the beam.
speed_line() {
  convert "$work/$1.png" -crop 200x10+1050+194 +repage -fill black +opaque '#FFFFFF' "$work/$1-speed.png"
}
speed_diff() { compare -metric AE "$work/$1-speed.png" "$work/$2-speed.png" null: 2>&1 || true; }
faster() { alive && shot faster && speed_line faster && [ "$(speed_diff faster lattice)" -gt 0 ]; }
slower() { alive && shot slower && speed_line slower && [ "$(speed_diff slower lattice)" -eq 0 ]; }
speed_line lattice
hold_until $bound equal faster || fail "the main row's + did not change the speed line"
hold_until $bound minus slower || fail "the main row's - did not bring the speed line back"
echo "lattice: the main row's + changed the speed, its - changed it back"
no_ring_map() { alive && [ "$(count_colour unlattice '#800080')" -eq 0 ]; }
hold_until $bound i shot_then unlattice no_ring_map || fail "the ring map stayed after I again"
echo "lattice: ring map ($seen) and texts ($texts white pixels), left again"

# A: the phase-space axes across the lower half, and the points.
panel_shown() {
  alive && phase_space_shown panel || return 1
  points=$(count_colour panel '#FFFFFF' 427x360+0+360)
  [ "$points" -gt 50 ]
}
hold_until $bound a shot_then panel panel_shown || fail "phase space: $seen, ${points:-no} points in the horizontal graph"
[ "$(count_colour unlattice '#808080' 100x5+0+538)" -eq 0 ] || fail "an axis before A"
echo "phase space: axes and $points points in the horizontal graph"

# Ctrl+S: one screenshot named Halvex_NNNNN in the program's folder, written
# as a BMP and replaced by the PNG once converted.
captures() { compgen -G "$work/Halvex_*" >/dev/null; }
hold_until $bound ctrl+s captures || fail "Ctrl+S wrote no screenshot"
converted() { compgen -G "$work/Halvex_[0-9][0-9][0-9][0-9][0-9].png" >/dev/null && ! compgen -G "$work/Halvex_*.bmp" >/dev/null; }
wait_until $bound converted || fail "the screenshot was not converted to PNG: $(ls "$work")"
[ "$(ls "$work"/Halvex_* | wc -l)" -eq 1 ] || fail "Ctrl+S wrote more than one file: $(ls "$work")"
saved=$(ls "$work"/Halvex_*)
size=$(identify -format '%wx%h' "$saved")
[ "$size" = 1280x720 ] || fail "the screenshot is $size"
echo "Ctrl+S: $(basename "$saved") $size"

# Q ends the program with status 0.
quit_with $bound q || fail "Q did not end the program"
[ "$app_status" -eq 0 ] || fail "exit status $app_status after Q"
echo "play: Q ended the program with status 0"
