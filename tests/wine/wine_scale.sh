#!/usr/bin/env bash
# halvex.exe's scale under Wine, read from its scale trace (HALVEX_TRACE_SCALE)
# and from its frame: with the display at LogPixels 192 (200 %) on a
# 3840x2160 screen it picks 2 and draws its logical 1920x1080 in 2x2 blocks;
# on a 1920x1080 screen, where the height alone gives 1, it picks 1 at 96 and
# 2 at 144 (150 %, a ratio between whole numbers) and at 192, so the DPI is
# what it follows there. Wine never stretches the frame: the manifest
# declares the program DPI aware.
# Usage: wine_scale.sh <halvex.exe>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_env.sh
source "$here/wine_env.sh"
exe=${1:?usage: wine_scale.sh <halvex.exe>}
wine_setup "$exe" 3840x2160
stop_x_servers

traced_scale() { grep -a '^scale:' "$work/stderr" | tail -1 | tr -d '\r'; }
has_trace() { [ -n "$(traced_scale)" ]; }

# The caption's rows, seen at 2x2: every 2x2 block of the top-left 400x280 is one colour.
in_blocks() {
  local lit mixed
  lit=$(convert "$work/frame.png" -crop 400x280+0+0 +repage -colorspace gray -threshold 30% \
    -format '%[fx:round(mean*w*h)]' info:)
  mixed=$(unlike_blocks frame 400x280+0+0)
  seen="$lit lit pixels, $mixed unlike their 2x2 block"
  [ "$lit" -gt 1000 ] && [ "$mixed" -eq 0 ]
}

# run_case <screen> <LogPixels> <expected trace line>
run_case() {
  local size=$1 dpi=$2 expected=$3
  screen_w=${size%x*} screen_h=${size#*x}
  wineserver -k 2>/dev/null || true
  wineserver -w
  use_x_server "$size"
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    fail "LogPixels could not be set"
  wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || fail "LogPixels could not be set"
  wineserver -w
  HALVEX_TRACE_SCALE=1 start_halvex
  wait_for_halvex
  wait_until 60 has_trace || fail "$size at $dpi: no scale trace: $(tail -n 5 "$work/stderr")"
  [ "$(traced_scale)" = "$expected" ] || fail "$size at LogPixels $dpi: traced '$(traced_scale)', expected '$expected'"
  if [ "${expected#scale: 2 }" != "$expected" ]; then
    shot_until 60 frame in_blocks || fail "$size at LogPixels $dpi: the caption is not drawn in 2x2 blocks: $seen"
  fi
  echo "   $size at LogPixels $dpi: $(traced_scale)"
  xdotool keydown q
  wait_until 30 exit_recorded || fail "halvex did not end on Q"
  xdotool keyup q
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  stop_x_servers
}

echo "-- scale"
run_case 3840x2160 192 "scale: 2 drawable 3840x2160 logical 1920x1080"
run_case 1920x1080 96 "scale: 1 drawable 1920x1080 logical 1920x1080"
run_case 1920x1080 144 "scale: 2 drawable 1920x1080 logical 960x540"
run_case 1920x1080 192 "scale: 2 drawable 1920x1080 logical 960x540"
echo "wine_scale.sh: the scale follows LogPixels and the screen"
