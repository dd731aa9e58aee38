# Sourced by the scripts that drive a real program in a real X server.
# begin_x_session: makes $work, a scratch folder, and on exit stops the program
# whose pid is in $app_pid, every X server started here, and removes $work.
# start_x_server <var> <WxH> [Xvfb options...]: starts Xvfb on a display number
# it picks itself (no race with other servers) and puts the display name
# (":N") into <var>. Needs $work, a scratch folder for its log; the server's
# pid is added to x_server_pids, which stop_x_servers ends.
# wait_until <seconds> <command...>: runs the command every 0.1 s until it
# succeeds; status 1 if it has not within the bound. Checks wait for what they
# check with this, never for a fixed time: the machine may be busy.
x_server_pids=()

wait_until() {
  local deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

start_x_server() {
  local var=$1 size=$2 fifo n
  shift 2
  fifo=$(mktemp -u "$work/displayfd.XXXXXX")
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$fifo" >"$fifo.log" 2>&1 &
  x_server_pids+=($!)
  if ! read -r -t 20 n <"$fifo"; then
    echo "Xvfb did not start: $(cat "$fifo.log")" >&2
    return 1
  fi
  printf -v "$var" ':%s' "$n"
}

stop_x_servers() {
  local p
  for p in "${x_server_pids[@]}"; do kill "$p" 2>/dev/null || true; done
}

begin_x_session() {
  work=$(mktemp -d)
  app_pid=
  trap end_x_session EXIT
}

end_x_session() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x_servers
  rm -rf "$work"
}
