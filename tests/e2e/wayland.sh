#!/usr/bin/env bash
# The SDL build on Wayland, under a headless sway (wlroots' headless backend
# and pixman renderer) at output scale 1 (1920x1080), 2 (3840x2160) and 1.5
# (2560x1440, whose drawable must be the output's pixels exactly): the
# window asks for desktop full screen and covers the output, and opening
# another window does not shrink it; the scale follows the output's (the
# program's scale trace, HALVEX_TRACE_SCALE); holding 4 squeezes the beam;
# F1 then Space shows and leaves the help page; Escape ends it with status 0.
# sway refuses to run as root, so as root the test makes an unprivileged user
# and runs everything Wayland as that user. Keys come from wtype: one virtual
# keyboard is kept alive from before the program starts (SDL crashes in
# libxkbcommon on a seat whose keyboard has no keymap), and keys are held for
# half a second (a plain tap goes down and up within one frame). Where the
# compositor cannot start, the test says so and is skipped (status 77).
# Called as: wayland.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
program=$1
skip() { echo "wayland.sh: SKIP: $*"; exit 77; }
for tool in sway swaymsg wtype grim; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done

begin_scratch
chmod 755 "$work"
pids=()
# Everything started here, by id; KILL, since SDL turns SIGTERM into a quit
# event that a stuck program may never read.
stop_all() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  end_scratch
}
trap stop_all EXIT

user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=halvex-wayland-test
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
fi
home="$work/home"
mkdir -p "$home" "$work/bin" "$work/pids"
cp "$program" "$work/bin/halvex"
chown -R "$user" "$home" "$work/bin" "$work/pids"

# as_user <env assignments...> <command...>: the command as the test's user,
# with only the environment a Wayland client needs.
as_user() {
  local env=(PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1)
  [ -n "${swaysock:-}" ] && env+=(SWAYSOCK="$swaysock")
  if [ "$(id -u)" -eq 0 ]; then runuser -u "$user" -- env -i "${env[@]}" "$@"; else env -i "${env[@]}" "$@"; fi
}
# spawn <pidfile> <env assignments and command...>: in the background, its
# own pid (not the runuser wrapper's) written to the pidfile.
spawn() {
  local pidfile=$1
  shift
  rm -f "$pidfile"
  as_user sh -c 'echo $$ >"$0"; exec env "$@"' "$pidfile" "$@" &
}
read_pid() {
  wait_until 20 test -s "$1" || fail "no process for $1"
  pids+=("$(cat "$1")")
}

# The window's rectangle and full-screen mode ("WxH+X+Y fullscreen") for an app id.
window_of() {
  as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == sys.argv[1]:
        r = n["rect"]
        print("%dx%d+%d+%d %s" % (r["width"], r["height"], r["x"], r["y"], "fullscreen" if n.get("fullscreen_mode") else "tiled"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1"
}
window_is() { [ "$(window_of "$1")" = "$2" ]; }

# shot_measure <what>: a screenshot, measured by the helper below: "spread"
# (the beam's rms width over its rms height, and its white pixels) or "cyan"
# (the help page's key list colour).
shot_measure() {
  as_user grim -t ppm - >"$work/shot.ppm"
  python3 - "$work/shot.ppm" "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    end = at
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[at:end])
    at = end
w, h = int(fields[1]), int(fields[2])
px = data[at + 1:]
if sys.argv[2] == "cyan":
    print(sum(1 for i in range(0, len(px), 3) if px[i] == 0 and px[i + 1] == 255 and px[i + 2] == 255))
else:
    cx, cy, r = w // 2, h // 2, int(0.4 * h)
    xs, ys = [], []
    for y in range(cy - r, cy + r, 2):
        row = y * w * 3
        for x in range(cx - r, cx + r, 2):
            i = row + 3 * x
            if px[i] > 200 and px[i + 1] > 200 and px[i + 2] > 200:
                xs.append(x); ys.append(y)
    n = len(xs)
    if n < 50:
        print("0 %d" % n)
    else:
        mx, my = sum(xs) / n, sum(ys) / n
        sx = (sum((x - mx) ** 2 for x in xs) / n) ** 0.5
        sy = (sum((y - my) ** 2 for y in ys) / n) ** 0.5
        print("%.3f %d" % (sx / max(sy, 1e-9), n))
PY
}
squeezed() {
  read -r ratio count <<<"$(shot_measure spread)"
  awk -v r="$ratio" 'BEGIN { exit !(r > 1.4 || (r > 0 && r < 1 / 1.4)) }'
}
help_shown() { cyan=$(shot_measure cyan); [ "$cyan" -gt 2000 ]; }
help_gone() { cyan=$(shot_measure cyan); [ "$cyan" -eq 0 ]; }
hold() { as_user wtype -P "$1" -s 500 -p "$1"; }

# run_output <mode> <scale> <expected trace line>
run_output() {
  local mode=$1 scale=$2 expected=$3 logical status
  runtime="$work/runtime-$scale"
  swaysock=
  mkdir -m 700 "$runtime"
  chown "$user" "$runtime"
  printf 'output HEADLESS-1 mode %s scale %s\n' "$mode" "$scale" >"$work/sway-$scale.conf"
  chmod 644 "$work/sway-$scale.conf"
  spawn "$work/pids/sway" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway-$scale.conf" >"$work/sway.log" 2>&1
  sway_up() { compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && [ -S "$runtime/wayland-1" ]; }
  if ! wait_until 20 sway_up; then skip "sway could not start: $(grep -v '^\s*$' "$work/sway.log" | tail -n 1)"; fi
  read_pid "$work/pids/sway"
  swaysock=$(compgen -G "$runtime/sway-ipc.*.sock" | head -1)

  spawn "$work/pids/keyboard" wtype -k F24 -s 1800000
  read_pid "$work/pids/keyboard"
  : >"$work/stderr"
  spawn "$work/pids/halvex" SDL_VIDEODRIVER=wayland HALVEX_TRACE_SCALE=1 "$work/bin/halvex" \
    >"$work/stdout" 2>"$work/stderr"
  local runner=$!
  read_pid "$work/pids/halvex"
  app_pid=${pids[-1]}

  logical=$(awk -v m="$mode" -v s="$scale" 'BEGIN { split(m, d, "x"); printf "%dx%d", d[1] / s, d[2] / s }')
  wait_until 30 window_is org.halvex.Halvex "$logical+0+0 fullscreen" ||
    fail "scale $scale: the window is '$(window_of org.halvex.Halvex)', not $logical+0+0 full screen: $(cat "$work/stderr")"
  wait_until 30 eval '[ "$(grep "^scale:" "$work/stderr" | tail -1)" = "$expected" ]' ||
    fail "scale $scale: traced '$(grep '^scale:' "$work/stderr" | tail -1)', expected '$expected'"

  # Another window opens (a plain SDL window); the program's keeps the output.
  spawn "$work/pids/other" SDL_VIDEODRIVER=wayland SDL_VIDEO_WAYLAND_WMCLASS=other-window python3 -c '
import ctypes, time
sdl = ctypes.CDLL("libSDL2-2.0.so.0")
sdl.SDL_CreateWindow.restype = ctypes.c_void_p
sdl.SDL_GetWindowSurface.restype = ctypes.c_void_p
sdl.SDL_GetWindowSurface.argtypes = [ctypes.c_void_p]
sdl.SDL_UpdateWindowSurface.argtypes = [ctypes.c_void_p]
sdl.SDL_Init(0x20)
window = sdl.SDL_CreateWindow(b"other", 0, 0, 640, 480, 0x4 | 0x20)
event = ctypes.create_string_buffer(64)
while True:
    sdl.SDL_GetWindowSurface(window)
    sdl.SDL_UpdateWindowSurface(window)
    while sdl.SDL_PollEvent(event): pass
    time.sleep(0.05)
' >"$work/other.log" 2>&1
  read_pid "$work/pids/other"
  wait_until 30 eval '[ -n "$(window_of other-window)" ]' || fail "scale $scale: the other window did not open: $(cat "$work/other.log")"
  window_is org.halvex.Halvex "$logical+0+0 fullscreen" ||
    fail "scale $scale: with another window open the program's is '$(window_of org.halvex.Halvex)'"
  # SDL turns SIGTERM into a quit event, which this window does not read.
  kill -KILL "${pids[-1]}"
  unset 'pids[-1]'
  wait_until 30 eval '[ -z "$(window_of other-window)" ]' || fail "scale $scale: the other window did not close"
  as_user swaymsg '[app_id="org.halvex.Halvex"] focus' >/dev/null

  # Holding 4 squeezes the beam (held until seen, a bounded number of times).
  local tries=0
  until squeezed; do
    tries=$((tries + 1))
    [ "$tries" -le 20 ] || fail "scale $scale: holding 4 did not squeeze the beam (rms ratio $ratio, $count pixels)"
    hold 4
  done
  wait_until 30 eval 'hold F1; help_shown' || fail "scale $scale: F1 showed no help page ($cyan cyan pixels)"
  wait_until 30 eval 'hold space; help_gone' || fail "scale $scale: Space did not leave the help page ($cyan cyan pixels)"
  wait_until 30 eval 'hold Escape; program_ended' || fail "scale $scale: Escape did not end the program"
  status=0
  wait "$runner" || status=$?
  [ "$status" -eq 0 ] || fail "scale $scale: Escape ended the program with status $status: $(cat "$work/stderr")"
  echo "wayland.sh: output scale $scale: $logical full screen, $(grep '^scale:' "$work/stderr" | tail -1)"

  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
  app_pid=
}

run_output 1920x1080 1 "scale: 1 drawable 1920x1080 logical 1920x1080"
run_output 3840x2160 2 "scale: 2 drawable 3840x2160 logical 1920x1080"
# At 1.5 the drawable is the output's 2560 x 1440 pixels exactly, not a row more.
run_output 2560x1440 1.5 "scale: 2 drawable 2560x1440 logical 1280x720"
echo "wayland.sh: full screen at output scales 1, 2 and 1.5, keys held, help page and Escape"
