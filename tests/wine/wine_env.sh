# Sourced by the Wine checks: a private virtual X server, a private Wine
# prefix, halvex.exe started and stopped there, and screen probes. Everything
# started here is stopped by id (the X servers by pid, the prefix's own
# wineserver) when the calling script exits.
#
# After wine_setup <halvex.exe>:
#   work     scratch folder, removed at exit
#   game     the folder holding the copy of halvex.exe (its name has a blank)
#   DISPLAY  the X server, 1280x720x24; WINEPREFIX the prefix
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../x_server.sh"

export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
readonly screen_w=1280 screen_h=720

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wine_cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "${prefix_noglx:-}" ] && [ -d "$prefix_noglx" ]; then WINEPREFIX=$prefix_noglx wineserver -k 2>/dev/null || true; fi
  stop_x_servers
  [ -n "${work:-}" ] && rm -rf "$work"
}

wine_setup() {
  local exe=$1
  [ -f "$exe" ] || fail "no program at $exe"
  command -v wine >/dev/null || fail "wine is not installed"
  work=$(mktemp -d)
  trap wine_cleanup EXIT
  start_x_server DISPLAY "${screen_w}x${screen_h}" || fail "no X server could be started"
  export DISPLAY
  export WINEPREFIX="$work/prefix"
  wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot: $(tail -n 5 "$work/wineboot.log")"
  wineserver -w
  game="$work/game folder"
  mkdir -p "$game"
  cp "$exe" "$game/halvex.exe"
}

# start_halvex: starts the program from another folder, so that the files it
# writes beside itself show that it made its own folder the working one.
# Sets halvex_pid and start_time; the exit status goes to $work/status.
start_halvex() {
  rm -f "$work/status"
  start_time=$(date +%s.%N)
  (
    cd /
    if wine "$game/halvex.exe" >"$work/stdout" 2>"$work/stderr"; then s=0; else s=$?; fi
    echo "$s" >"$work/status.new" && mv "$work/status.new" "$work/status"
  ) &
  halvex_pid=$!
}

# wait_for_window: sets window (the X id) and mapped_time once the program's
# window is mapped, and puts the pointer over it.
wait_for_window() {
  local i
  for i in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '^2D Beam Simulation' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
      mapped_time=$(date +%s.%N)
      # With no window manager the keyboard goes to the window under the pointer.
      xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
      sleep 0.5
      return 0
    fi
    [ -f "$work/status" ] && fail "halvex ended with status $(cat "$work/status") before its window appeared: $(cat "$work/stdout")"
    sleep 0.1
  done
  fail "no window after 60 s"
}

# wait_for_exit <seconds>: sets status to the program's exit status.
wait_for_exit() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    if [ -f "$work/status" ]; then
      wait "$halvex_pid" 2>/dev/null || true
      status=$(cat "$work/status")
      return 0
    fi
    sleep 0.1
  done
  fail "halvex still running after $1 s"
}

# A key held long enough for the once-per-frame keyboard snapshot to see it.
hold_key() {
  xdotool keydown "$@"
  sleep 0.15
  local keys=("$@") i
  for ((i = ${#keys[@]} - 1; i >= 0; i--)); do xdotool keyup "${keys[i]}"; done
  sleep 0.1
}

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", b - a}'; }

shot() { import -window root "$work/$1.png"; }

# changed_pixels <a> <b>: how many pixels differ by more than 5 %.
changed_pixels() { compare -metric AE -fuzz 5% "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
