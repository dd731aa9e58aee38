# shellcheck shell=bash
# Sourced by the scripts that drive a real program in a real X server; it
# brings tests/common.sh (begin_scratch, fail, wait_until) with it.
# begin_x_session: makes $work, a scratch folder, and on exit stops the program
# whose pid is in $app_pid, every X server started here, and removes $work.
# start_x_server <var> <WxH> [Xvfb options...]: starts Xvfb on a display number
# it picks itself (no race with other servers) and puts the display name
# (":N") into <var>. The server never resets: by default it would reset when
# its last client leaves (setxkbmap, xdotool), losing the keyboard layout and
# refusing connections while it does. Needs $work, a scratch folder for its
# log; the server's pid is added to x_server_pids, which stop_x_servers ends
# (and empties).
# use_x_server <WxH> [Xvfb options...]: starts an X server and makes it the
# exported DISPLAY, with WAYLAND_DISPLAY and SDL_VIDEODRIVER unset so that
# what is started here draws on it; fails the check when none starts.
# wait_for_window <seconds> <xdotool search options...>: sets window to the
# first visible window that matches (e.g. --pid "$app_pid", --name '^Title');
# status 1 if none appeared within the bound, 2 if the process $app_pid (when
# set) ended first.
# shot <name>: a screenshot of the root window into $work/<name>.png.
# shot_then <name> <command...>: takes the screenshot, then runs the command
# (which reads $work/<name>.png); its status is the command's.
# shot_until <seconds> <name> <command...>: shot_then again and again until the
# command succeeds; status 1 if it has not within the bound, and the last
# screenshot stays for the failure message.
# hold_until <seconds> <keys> <command...>: holds the keys down (xdotool names
# joined by +, pressed in order and let go in reverse) until the command
# succeeds, e.g. `hold_until 30 F1 shot_then help help_shown`: the program sees
# the key however long its frames take, and sees one press.
# count_colour <name> <#RRGGBB> [WxH+X+Y]: pixels of exactly that colour in
# $work/<name>.png, or in the crop of it.
# mean_of <name> <WxH+X+Y>: mean brightness (0..1) of a crop.
# unlike_blocks <name> <WxH+X+Y>: pixels of a crop whose 2x2 block is not all
# one colour (0 where a frame is drawn at scale 2).
# gt <a> <b>: status 0 if the number a is greater than b.
# Views of the program at 1280x720, each a check of the screenshot <name>
# that puts what it counted into $seen for a failure message:
# help_page_shown <name>: the help page: the key list in cyan, the blue line
#   at the bottom, no beam;
# ring_map_shown <name>: the ring map in purple (lattice mode);
# phase_space_shown <name> [n]: the phase-space axes, at least n (default all
#   4) of their ends unbroken: both ends of each graph's angle axis (the
#   graphs at 1280x720 stand left and right of the pipe, in the boxes the
#   compact placement gives them), which only a widely spread beam covers.
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
x_server_pids=()

wait_for_window() {
  local deadline=$(($(date +%s) + $1))
  shift
  window=
  until window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1) && [ -n "$window" ]; do
    [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null && return 2
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

shot() { import -window root "$work/$1.png"; }

shot_then() {
  shot "$1" || return 1
  shift
  "$@"
}

shot_until() {
  local seconds=$1
  shift
  wait_until "$seconds" shot_then "$@"
}

hold_until() {
  local seconds=$1 key status=0 i
  local -a keys
  IFS=+ read -r -a keys <<<"$2"
  shift 2
  for key in "${keys[@]}"; do xdotool keydown "$key"; done
  wait_until "$seconds" "$@" || status=$?
  for ((i = ${#keys[@]} - 1; i >= 0; i--)); do xdotool keyup "${keys[i]}"; done
  return "$status"
}

count_colour() {
  local crop=()
  [ -n "${3:-}" ] && crop=(-crop "$3" +repage)
  convert "$work/$1.png" "${crop[@]}" -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}

mean_of() { convert "$work/$1.png" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }

unlike_blocks() {
  convert "$work/$1.png" -crop "$2" +repage \( +clone -sample 50% -sample 200% \) \
    -compose difference -composite -colorspace gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:
}

gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

help_page_shown() {
  local cyan blue
  cyan=$(count_colour "$1" '#00FFFF' 700x400+100+110)
  blue=$(count_colour "$1" '#0000FF' 400x20+100+495)
  seen="$cyan cyan pixels in the key list, $blue blue in its last line"
  [ "$cyan" -gt 200 ] && [ "$blue" -gt 20 ] && gt 0.001 "$(mean_of "$1" 300x300+800+200)"
}

ring_map_shown() {
  local purple
  purple=$(count_colour "$1" '#800080')
  seen="$purple purple pixels"
  [ "$purple" -gt 100 ]
}

phase_space_shown() {
  local crop axis ends=0
  seen="grey pixels along the axes' ends:"
  for crop in 5x60+177+344 5x60+177+459 5x60+1097+360 5x60+1097+475; do
    axis=$(count_colour "$1" '#808080' "$crop")
    seen+=" $axis in $crop"
    [ "$axis" -ge 50 ] && ends=$((ends + 1))
  done
  [ "$ends" -ge "${2:-4}" ]
}

start_x_server() {
  local var=$1 size=$2 fifo n
  shift 2
  fifo=$(mktemp -u "$work/displayfd.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$fifo" >"$fifo.log" 2>&1 &
  x_server_pids+=($!)
  if ! read -r -t 20 n <"$fifo"; then
    echo "Xvfb did not start: $(cat "$fifo.log")" >&2
    return 1
  fi
  printf -v "$var" ':%s' "$n"
}

use_x_server() {
  start_x_server DISPLAY "$@" || fail "no X server could be started"
  export DISPLAY
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

stop_x_servers() {
  local p
  for p in "${x_server_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  x_server_pids=()
}

begin_x_session() {
  begin_scratch
  app_pid=
  trap end_x_session EXIT
}

end_x_session() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x_servers
  end_scratch
}

# ---- the program under test, with its key trace ------------------------------
# start_traced <program> [env assignments...]: starts the program in $work
# with HALVEX_TRACE_KEYS on (every changed keyboard snapshot goes to
# $work/stderr as "keys: <hex codes>"), sets app_pid, and window to its
# mapped window; status as wait_for_window's, with a bound of 20 s.
# last_snapshot: the latest traced snapshot line ("keys:" when none is held).
# snapshot_is <line>: the latest traced snapshot is exactly that line.
# tap_expect <key> <codes...>: presses a key (an X key name or key code) with
# xdotool, waits until the snapshot holds exactly those codes, lets it go and
# waits for the empty snapshot; status 1, after saying what it saw, if not.
# phase_space_axis: the grey pixels, in a screenshot of a 1280x720 screen, of
# the left phase-space graph's angle axis (at x = 179 in the box the compact
# placement gives the graph left of the pipe), most of which no particle
# covers: 90 or more while the graphs are shown, 0 without them.
# wait_for_program_end <seconds>: waits for the program to end and sets app_status.
# quit_with <seconds> <key>: holds the key (an X key name or key code) until
# the program ends, then lets it go, and sets app_status; status 1 if the
# program has not ended within the bound.
# runs_on <seconds> <ticks>: waits until the program has used that many more
# clock ticks of processor time, which shows it running on; status 1 if it
# has not within the bound.
start_traced() {
  local program=$1
  shift
  : >"$work/stderr"
  (cd "$work" && exec env HALVEX_TRACE_KEYS=1 "$@" "$program" >"$work/stdout" 2>"$work/stderr") &
  app_pid=$!
  wait_for_window 20 --pid "$app_pid"
}

last_snapshot() { grep '^keys:' "$work/stderr" | tail -1; }

snapshot_is() { [ "$(last_snapshot)" = "$1" ]; }

tap_expect() {
  local key=$1 held="keys: ${*:2}" seen
  xdotool keydown "$key"
  if ! wait_until 10 snapshot_is "$held"; then
    seen=$(last_snapshot)
    xdotool keyup "$key"
    echo "key $key held: snapshot '$seen', expected '$held'" >&2
    return 1
  fi
  xdotool keyup "$key"
  wait_until 10 snapshot_is "keys:" || { echo "key $key released: snapshot '$(last_snapshot)'" >&2; return 1; }
}

phase_space_axis() {
  shot screen
  count_colour screen '#808080' 5x170+177+346
}

# shellcheck disable=SC2034 # app_status is the caller's
wait_for_program_end() {
  app_status=
  wait_until "$1" program_ended || return 1
  app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=
}

quit_with() {
  hold_until "$1" "$2" program_ended || return 1
  wait_for_program_end 1
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
ticks_over() { [ "$(cpu_ticks)" -gt "$1" ]; }
runs_on() { wait_until "$1" ticks_over $(($(cpu_ticks) + $2)); }
