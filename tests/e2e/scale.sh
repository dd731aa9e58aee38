#!/usr/bin/env bash
# The scale the SDL build picks in a real X server, read from its scale trace
# (HALVEX_TRACE_SCALE) and checked against the screenshot: at 3840x2160 it is
# 2, at 1920x1080 it is 1, and at 1920x1080, where the height alone gives 1,
# it is 2 with Xft.dpi 144 (set with xrdb; a ratio between whole numbers) and
# with Xft.dpi 192; HALVEX_SCALE replaces the rule. At
# scale 2 the frame covers the whole screen in 2x2 blocks: the help page's
# text, which nothing moves, has no lit pixel whose 2x2 block is not all one
# colour.
# Called as: scale.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
program=$1
begin_x_session
unset WAYLAND_DISPLAY SDL_VIDEODRIVER HALVEX_SCALE GDK_SCALE

traced_scale() { grep '^scale:' "$work/stderr" | tail -1; }
has_trace() { [ -n "$(traced_scale)" ]; }

# run_case <screen> <Xft.dpi or -> <expected trace line> [env...]
run_case() {
  local size=$1 dpi=$2 expected=$3 display
  shift 3
  start_x_server display "$size" || fail "no X server could be started"
  if [ "$dpi" != - ]; then echo "Xft.dpi: $dpi" | DISPLAY=$display xrdb -merge; fi
  : >"$work/stderr"
  (cd "$work" && exec env DISPLAY="$display" HALVEX_TRACE_SCALE=1 "$@" "$program" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
  DISPLAY=$display wait_for_window 60 --pid "$app_pid" || fail "$size: no window (status $?): $(cat "$work/stderr")"
  wait_until 30 has_trace || fail "$size, Xft.dpi $dpi: no scale trace: $(cat "$work/stderr")"
  [ "$(traced_scale)" = "$expected" ] || fail "$size, Xft.dpi $dpi $*: traced '$(traced_scale)', expected '$expected'"
  if [ "${expected#scale: 2 }" != "$expected" ]; then
    # The help page stays still: its text is drawn in 2x2 blocks.
    DISPLAY=$display hold_until 30 F1 eval "DISPLAY=$display shot help && help_in_blocks" ||
      fail "$size: the help page is not drawn in 2x2 blocks: $seen"
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  stop_x_servers
}

# The help page's key list (cyan) seen at 2x2: every 2x2 block of the top-left
# 1600x1000 is one colour, and there is cyan text in it.
help_in_blocks() {
  local cyan mixed
  cyan=$(count_colour help '#00FFFF' 1600x1000+0+0)
  mixed=$(unlike_blocks help 1600x1000+0+0)
  seen="$cyan cyan pixels, $mixed pixels unlike their 2x2 block"
  [ "$cyan" -gt 800 ] && [ "$mixed" -eq 0 ]
}

run_case 3840x2160 - "scale: 2 drawable 3840x2160 logical 1920x1080"
run_case 1920x1080 - "scale: 1 drawable 1920x1080 logical 1920x1080"
run_case 1920x1080 144 "scale: 2 drawable 1920x1080 logical 960x540"
run_case 1920x1080 192 "scale: 2 drawable 1920x1080 logical 960x540"
run_case 1920x1080 - "scale: 3 drawable 1920x1080 logical 640x360" HALVEX_SCALE=3
echo "scale.sh: the scale follows the screen, Xft.dpi and HALVEX_SCALE"
