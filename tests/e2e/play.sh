#!/usr/bin/env bash
# Plays the real program in a real X server with xdotool, as a person would,
# and tells the pictures apart from screenshots of the root window: F1 shows
# the help page and Space returns to the beam; holding 4 squeezes the beam in
# one plane and widens it in the other; I shows the ring map and the lattice
# texts and I again leaves; A shows the phase-space panel; Ctrl+S writes a
# screenshot into the program's folder; Q ends the program with status 0.
# Called as: play.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
source "$(dirname "$0")/../x_server.sh"
begin_x_session
fail() {
  echo "play.sh: $*" >&2
  [ -n "${keep:-}" ] && cp "$work"/*.png "$keep"/ 2>/dev/null
  exit 1
}
keep=${HALVEX_PLAY_KEEP:-}  # a folder to keep the screenshots of a failed run in

# The program writes its lattice file and screenshots beside itself: run a copy.
cp "$1" "$work/halvex"
program="$work/halvex"

start_x_server DISPLAY 1280x720 || fail "no X server could be started"
export DISPLAY
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

(cd "$work" && exec "$program" >"$work/stdout" 2>"$work/stderr") &
app_pid=$!
window=
for _ in $(seq 400); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window appeared: $(cat "$work/stderr")"
  sleep 0.05
done
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || true

alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/stdout" "$work/stderr")"; }
# A key held long enough for several frames to see it, then let go.
tap() {
  xdotool keydown "$1"
  sleep 0.15
  xdotool keyup "$1"
}
shot() {
  sleep "${2:-0.6}"
  alive
  import -window root "$work/$1.png"
}
# Pixels of exactly one colour in a screenshot, optionally within a crop WxH+X+Y.
count_colour() {
  local crop=${3:-1280x720+0+0}
  convert "$work/$1.png" -crop "$crop" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}
# Mean brightness (0..1) of a crop.
mean_of() { convert "$work/$1.png" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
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
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Free space: the caption at the top left, a round beam in the aperture.
shot free 1.0
gt "$(mean_of free 300x20+0+0)" 0.02 || fail "no caption in the top left corner"
read -r sx sy n <<<"$(beam_spread free 640 360 320)"
[ "$n" -ge 50 ] || fail "no beam in free space ($n lit pixels)"
gt "$sx" 0 && awk -v a="$sx" -v b="$sy" 'BEGIN { exit !(a / b < 1.25 && b / a < 1.25) }' ||
  fail "the beam is not round at the start: spread $sx x $sy"
echo "free space: caption, round beam ($sx x $sy px, $n lit pixels)"

# F1: the help page in place of the beam, its key list in cyan; Space returns.
tap F1
shot help
cyan=$(count_colour help '#00FFFF' 700x400+100+110)
[ "$cyan" -gt 200 ] || fail "help page: no cyan key list ($cyan pixels)"
[ "$(count_colour help '#0000FF' 400x20+100+495)" -gt 20 ] || fail "help page: no blue line at the bottom"
gt 0.001 "$(mean_of help 300x300+800+200)" || fail "help page: the beam is still drawn"
tap space
shot back
read -r sx sy n <<<"$(beam_spread back 640 360 320)"
[ "$n" -ge 50 ] || fail "no beam after leaving the help page"
echo "help: key list shown ($cyan cyan pixels), Space returned to the beam"

# Holding 4 focuses one plane and defocuses the other.
xdotool keydown 4
shot squeezed 0.8
xdotool keyup 4
read -r qx qy n <<<"$(beam_spread squeezed 640 360 320)"
[ "$n" -ge 50 ] || fail "the beam vanished while 4 was held"
[ "$(count_colour squeezed '#FF3333')" -gt 100 ] || fail "no north pole faces while 4 was held"
awk -v a="$qx" -v b="$qy" 'BEGIN { exit !(a / b > 1.4 || b / a > 1.4) }' ||
  fail "holding 4 did not change the beam's shape: $qx x $qy"
echo "key 4: beam $qx x $qy px, pole faces shown"

# I: the ring map in purple and the lattice texts in white; I again leaves.
tap space
tap i
shot lattice 1.0
purple=$(count_colour lattice '#800080')
[ "$purple" -gt 100 ] || fail "lattice mode: no ring map ($purple purple pixels)"
[ "$(count_colour free '#800080')" -eq 0 ] || fail "free space shows purple"
texts=$(count_colour lattice '#FFFFFF' 230x50+400+18)
[ "$texts" -gt 20 ] || fail "lattice mode: no lattice texts ($texts white pixels)"
[ "$(count_colour free '#FFFFFF' 230x50+400+18)" -eq 0 ] || fail "free space: white where the lattice texts go"
tap i
shot unlattice
[ "$(count_colour unlattice '#800080')" -eq 0 ] || fail "the ring map stayed after I again"
echo "lattice: ring map ($purple purple pixels) and texts ($texts white pixels), left again"

# A: the phase-space axes across the lower half, where the points leave them
# bare: the outer ends of the position axes and the lower ends of the angle axes.
tap a
shot panel 1.0
for crop in 100x5+0+538 100x5+1180+538 5x110+210+605 5x110+1063+605; do
  axis=$(count_colour panel '#808080' "$crop")
  [ "$axis" -ge 90 ] || fail "phase space: no axis in $crop ($axis grey pixels)"
done
[ "$(count_colour unlattice '#808080' 100x5+0+538)" -eq 0 ] || fail "an axis before A"
points=$(count_colour panel '#FFFFFF' 427x360+0+360)
[ "$points" -gt 50 ] || fail "phase space: no particles in the horizontal graph ($points)"
echo "phase space: axes and $points points in the horizontal graph"

# Ctrl+S: a screenshot named Halvex_NNNNN in the program's folder.
xdotool keydown ctrl
tap s
xdotool keyup ctrl
# The BMP is written first and replaced by the PNG once converted.
saved=
for _ in $(seq 100); do
  saved=$(ls "$work"/Halvex_[0-9][0-9][0-9][0-9][0-9].png 2>/dev/null | head -1 || true)
  [ -n "$saved" ] && ! ls "$work"/Halvex_*.bmp >/dev/null 2>&1 && break
  sleep 0.1
done
[ -n "$saved" ] || saved=$(ls "$work"/Halvex_[0-9][0-9][0-9][0-9][0-9].bmp 2>/dev/null | head -1 || true)
[ -n "$saved" ] || fail "Ctrl+S wrote no screenshot"
[ "$(ls "$work"/Halvex_* | wc -l)" -eq 1 ] || fail "Ctrl+S wrote more than one file: $(ls "$work")"
size=$(identify -format '%wx%h' "$saved")
[ "$size" = 1280x720 ] || fail "the screenshot is $size"
echo "Ctrl+S: $(basename "$saved") $size"

# Q ends the program with status 0.
xdotool keydown q
for _ in $(seq 200); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
xdotool keyup q
kill -0 "$app_pid" 2>/dev/null && fail "Q did not end the program"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "exit status $status after Q"
echo "play: Q ended the program with status 0"
