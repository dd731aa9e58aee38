#!/usr/bin/env bash
# The real program in a real X server: its window covers the screen, has the
# desktop entry's id as its class and shows frames, Q held ends it with status
# 0, a close request from outside (WM_DELETE_WINDOW, as a window manager sends
# it) ends it with status 0, and
# with no display at all it prints one fatal line and exits with status 1.
# Called as: window.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
program=$1
begin_x_session

use_x_server 1280x720

# Starts the program and sets window to its mapped window.
start() {
  "$program" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  wait_for_window 60 --pid "$app_pid" || fail "no window appeared (status $?): $(cat "$work/stderr")"
}

# Waits (with a generous bound, against hangs) for the program to end; sets
# status to its exit status and elapsed to the seconds since $asked.
wait_for_exit() {
  local end
  wait_until 30 program_ended || fail "the program did not end within 30 s"
  end=$(date +%s.%N)
  status=0
  wait "$app_pid" || status=$?
  app_pid=
  elapsed=$(awk -v a="$asked" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
}

# Frames are presented: the screen holds more than one colour.
colours_shown() {
  colours=$(identify -format '%k' "$work/screen.png")
  [ "$colours" -gt 1 ]
}

# Sends WM_DELETE_WINDOW to a window, the close request a window manager makes.
send_delete_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x11.XOpenDisplay(None)
assert display, "cannot open the display"
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.xclient.data[1] = 0  # CurrentTime
assert x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
PY
}

# 1. The window covers the screen and frames are presented; Q held ends it.
start
# The window may be placed and sized after it is mapped.
covers_screen() {
  info=$(xwininfo -id "$window")
  grep -q 'Absolute upper-left X: *0$' <<<"$info" && grep -q 'Absolute upper-left Y: *0$' <<<"$info" &&
    grep -q 'Width: 1280$' <<<"$info" && grep -q 'Height: 720$' <<<"$info" &&
    grep -q 'Map State: IsViewable' <<<"$info"
}
wait_until 30 covers_screen || fail "the window does not cover the 1280x720 screen: $info"
# Its class is the desktop entry's id, so a dock or task bar ties the window
# to the entry's name and icon.
app_id=$(sed -n 's/^set(HALVEX_APP_ID \(.*\))$/\1/p' "${HALVEX_SOURCE_DIR:?}/CMakeLists.txt")
class=$(xprop -id "$window" WM_CLASS)
[ -n "$app_id" ] && [ "$class" = "WM_CLASS(STRING) = \"$app_id\", \"$app_id\"" ] ||
  fail "window class: $class, not the desktop entry's id '$app_id'"
shot_until 30 screen colours_shown || fail "the screen is one colour"
xdotool windowfocus --sync "$window" 2>/dev/null || true
asked=$(date +%s.%N)
xdotool keydown q
wait_for_exit
xdotool keyup q
[ "$status" -eq 0 ] || fail "Q held: exit status $status"
[ ! -s "$work/stdout" ] || fail "Q held: unexpected output: $(cat "$work/stdout")"
echo "Q held: ended with status 0 after ${elapsed}s ($colours colours on screen)"

# 2. A close request from outside ends it with status 0.
start
shot_until 30 screen colours_shown || fail "the screen is one colour"
asked=$(date +%s.%N)
send_delete_window "$window"
wait_for_exit
[ "$status" -eq 0 ] || fail "close request: exit status $status"
echo "close request: ended with status 0 after ${elapsed}s"

# 3. No display at all: one fatal line on standard output, status 1.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$program" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status"
printf '\n[FATAL ERROR] Failed To Register The Window Class.\n' | cmp - "$work/stdout" ||
  fail "no display: stdout was: $(od -c "$work/stdout")"
echo "no display: one fatal line, status 1"
