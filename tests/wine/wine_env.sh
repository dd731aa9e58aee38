# shellcheck shell=bash
# Sourced by the Wine checks: a private virtual X server, a private Wine
# prefix, halvex.exe started and stopped there, and screen probes. Everything
# started here is stopped by id (the X servers by pid, the prefix's own
# wineserver) when the calling script exits.
#
# After wine_setup <halvex.exe>:
#   work     scratch folder, removed at exit
#   game     the folder holding the copy of halvex.exe (its name has a blank)
#   DISPLAY  the X server, 1280x720x24 (or WxH given after the program);
#            WINEPREFIX the prefix
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_server.sh"

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
screen_w=1280 screen_h=720

wine_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${prefix_noglx:-}" ] && [ -d "$prefix_noglx" ]; then WINEPREFIX=$prefix_noglx wineserver -k 2>/dev/null || true; fi
  stop_x_servers
  end_scratch
}

wine_setup() {
  local exe=$1
  if [ -n "${2:-}" ]; then IFS=x read -r screen_w screen_h <<<"$2"; fi
  [ -f "$exe" ] || fail "no program at $exe"
  command -v wine >/dev/null || fail "wine is not installed"
  begin_scratch
  trap wine_cleanup EXIT
  use_x_server "${screen_w}x${screen_h}"
  export WINEPREFIX="$work/prefix"
  wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(tail -n 5 "$work/wineboot.log")"
  wineserver -w
  game="$work/game folder"
  mkdir -p "$game"
  cp "$exe" "$game/halvex.exe"
}

# start_halvex: starts the program from another folder, so that the files it
# writes beside itself show that it made its own folder the working one.
# Sets app_pid and start_time; the exit status goes to $work/status.
# shellcheck disable=SC2034 # start_time is the caller's
start_halvex() {
  rm -f "$work/status"
  start_time=$(date +%s.%N)
  (
    cd /
    if wine "$game/halvex.exe" >"$work/stdout" 2>"$work/stderr"; then s=0; else s=$?; fi
    echo "$s" >"$work/status.new" && mv "$work/status.new" "$work/status"
  ) &
  app_pid=$!
}

# wait_for_halvex: sets window (the X id) and mapped_time once the program's
# window is mapped, puts the pointer over it and waits for its frames.
frames_shown() { [ "$(identify -format '%k' "$work/$1.png")" -gt 1 ]; }
# shellcheck disable=SC2034 # mapped_time is the caller's
wait_for_halvex() {
  local status=0
  wait_for_window 60 --name '^2D Beam Simulation' || status=$?
  [ "$status" -eq 2 ] && fail "halvex ended before its window appeared: $(cat "$work/stdout")"
  [ "$status" -eq 0 ] || fail "no window after 60 s"
  mapped_time=$(date +%s.%N)
  # With no window manager the keyboard goes to the window under the pointer.
  xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
  shot_until 60 started frames_shown started || fail "the window shows no frames"
}

# wait_for_exit <seconds>: sets status to the program's exit status.
exit_recorded() { [ -f "$work/status" ]; }
wait_for_exit() {
  wait_until "$1" exit_recorded || fail "halvex still running after $1 s"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  status=$(cat "$work/status")
}

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", b - a}'; }

# changed_pixels <a> <b>: how many pixels differ by more than 5 %.
changed_pixels() { compare -metric AE -fuzz 5% "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
