# Sourced by the package checks, which run as root: an ordinary user made for
# the run, with a scratch home of its own, and commands run as that user.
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
