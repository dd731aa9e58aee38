# shellcheck shell=bash
# Sourced by the package checks, which run as root: an ordinary user made for
# the run, with a scratch home of its own, and commands run as that user; keys
# sent to the program's window; a failure that shows what the program said.
# shellcheck source=../x_server.sh
source "$(dirname "${BASH_SOURCE[0]}")/../x_server.sh"

# fail <why>: as tests/common.sh's, then the last lines each run wrote into
# $work/*.out and $work/*.err.
fail() {
  echo "FAIL: ${0##*/}: $*" >&2
  local f
  for f in "${work:-/nonexistent}"/*.out "${work:-/nonexistent}"/*.err; do [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }; done
  exit 1
}

# hold_key <keys...>: held long enough for the program's once-per-frame
# keyboard snapshot to see them, released in reverse order.
hold_key() {
  xdotool keydown "$@"
  sleep 0.15
  local keys=("$@") i
  for ((i = ${#keys[@]} - 1; i >= 0; i--)); do xdotool keyup "${keys[i]}"; done
}

# window_mapped <status file>: the program's window is on the screen; fails
# the check when the program ended first (it wrote its status file).
window_mapped() {
  [ -f "$1" ] && fail "the program ended with status $(cat "$1") before its window appeared"
  xdotool search --onlyvisible --name '^2D Beam Simulation' >/dev/null 2>&1
}

# make_test_user: sets test_user and test_home (made, owned by the user).
# as_test_user <command...>: runs it as the user with a clean environment, as
# a login would give it (HOME, USER, a PATH with /usr/games); extra variables
# come first as NAME=value arguments.
# remove_test_user: ends the user's processes by id, removes user and home.
make_test_user() {
  test_user="halvextest$$"
  test_home=$(mktemp -d /tmp/halvex-home.XXXXXX)
  useradd --no-create-home --home-dir "$test_home" --shell /bin/sh "$test_user"
  chown "$test_user:" "$test_home"
  chmod 755 "$test_home"
}

as_test_user() {
  local vars=()
  while [ $# -gt 0 ] && [[ "$1" == *=* ]]; do vars+=("$1"); shift; done
  runuser -u "$test_user" -- env -i HOME="$test_home" USER="$test_user" LOGNAME="$test_user" \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games DISPLAY="${DISPLAY:-}" "${vars[@]}" "$@"
}

remove_test_user() {
  [ -n "${test_user:-}" ] || return 0
  local p
  for p in $(pgrep -u "$test_user" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
  userdel "$test_user" 2>/dev/null || true
  rm -rf "$test_home"
  test_user=
}
