# shellcheck shell=bash
# Sourced by the shell checks (tests/x_server.sh builds on it): a scratch
# folder, the one way a check fails, and waiting for what a check checks.
# begin_scratch: makes $work, a scratch folder, and removes it when the script
# exits. A script that has more to stop at its exit sets its own EXIT trap,
# which ends with end_scratch.
# end_scratch: removes $work.
# fail <why>: says "FAIL: <script>: <why>" on standard error and ends the
# check with status 1.
# wait_until <seconds> <command...>: runs the command every 0.1 s until it
# succeeds; status 1 if it has not within the bound. Checks wait for what they
# check with this, never for a fixed time: the machine may be busy.
# program_ended: the process whose pid is in $app_pid has ended.

begin_scratch() {
  work=$(mktemp -d)
  trap end_scratch EXIT
}

end_scratch() {
  [ -z "${work:-}" ] || rm -rf "$work"
}

fail() {
  echo "FAIL: ${0##*/}: $*" >&2
  exit 1
}

wait_until() {
  local deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# shellcheck disable=SC2154 # app_pid is the caller's
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
