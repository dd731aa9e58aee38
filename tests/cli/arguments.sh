#!/usr/bin/env bash
# The command line: --version prints the project's version with a copyright
# and a licence line, --help a short usage that says where files go, both with
# status 0; anything else prints one line naming it and the --help hint on
# standard error, exits with status 2 and starts nothing (with no display a
# started program would make its fatal report, status 1).
# Usage: arguments.sh <halvex> <halvex-replay> <version>
set -euo pipefail
halvex=$1 replay=$2 version=$3
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

run() { # run <program> <args...>: status into $status, output into $work/out, $work/err
  status=0
  "$@" >"$work/out" 2>"$work/err" || status=$?
}

run "$halvex" --version
[ "$status" = 0 ] && [ "$(head -n 1 "$work/out")" = "halvex $version" ] && [ ! -s "$work/err" ] ||
  fail "--version: status $status, '$(cat "$work/out")'"
grep -q '^Copyright (c) [0-9]\{4\} The Halvex developers$' "$work/out" || fail "--version has no copyright line"
grep -q '^Licence: MIT' "$work/out" || fail "--version has no licence line"
run "$replay" --version
[ "$status" = 0 ] && [ "$(head -n 1 "$work/out")" = "halvex-replay $version" ] ||
  fail "halvex-replay --version: '$(cat "$work/out")'"

run "$halvex" --help
[ "$status" = 0 ] && [ ! -s "$work/err" ] || fail "--help: status $status"
# shellcheck disable=SC2088 # the help's own words, with the tilde as it prints it
for said in '^usage: halvex \[--help | --version | --kiosk\[=SECONDS\] | --demo NAME|FILE\]$' 'F1 lists' 'Ctrl+Alt+End' 'orvel_sp.txt' '~/.local/share/halvex' \
  '~/Pictures' 'XDG_PICTURES_DIR' 'Windows' 'HALVEX_SCALE=N' '01-steering to 08-scraper' 'F2 to F9'; do
  grep -q -e "$said" "$work/out" || fail "--help does not say $said"
done

for args in "-h" "--versio" "--Help" "" "x" "--help x" "--version --help" "--version=1" "--kiosk x" "--kiosks" \
  "--kiosk --kiosk" "--demo 03-focus extra" "--kiosk --demo"; do
  # shellcheck disable=SC2086 # the cases are split into words on purpose, "" kept as one empty argument
  if [ -z "$args" ]; then run "$halvex" ""; else run "$halvex" $args; fi
  [ "$status" = 2 ] || fail "'$args': status $status, not 2"
  [ ! -s "$work/out" ] || fail "'$args': printed on standard output"
  [ "$(wc -l <"$work/err")" = 2 ] || fail "'$args': not two lines on standard error: $(cat "$work/err")"
  head -n 1 "$work/err" | grep -q "^halvex: unexpected argument '" || fail "'$args': $(head -n 1 "$work/err")"
  [ "$(tail -n 1 "$work/err")" = "Try 'halvex --help' for more information." ] || fail "'$args': no --help hint"
done
# A bad idle time is refused as any wrong argument is; --kiosk alone starts the
# program (which, with no display, makes its fatal report: status 1).
for value in 0 -5 86401 1.5 3m ""; do
  run "$halvex" "--kiosk=$value"
  [ "$status" = 2 ] && [ ! -s "$work/out" ] || fail "--kiosk=$value: status $status"
  [ "$(cat "$work/err")" = "halvex: --kiosk=$value: not a whole number of seconds from 1 to 86400
Try 'halvex --help' for more information." ] || fail "--kiosk=$value: $(cat "$work/err")"
done
run "$halvex" --kiosk=60
[ "$status" = 1 ] && grep -q '^\[FATAL ERROR\]' "$work/out" || fail "--kiosk=60 did not start the program: status $status"
# --demo: a name or a file it can read and parse, else one line with the reason,
# status 2; a good one starts the program.
run "$halvex" --demo
[ "$status" = 2 ] && [ "$(head -n 1 "$work/err")" = "halvex: --demo needs a name or file" ] ||
  fail "--demo alone: status $status: $(cat "$work/err")"
printf '10 press P\n12 hold Q\n' >"$work/bad.keys"
for case in "$work/none.keys|No such file or directory" "$work/bad.keys|line 2" "09-nothing|No such file or directory"; do
  file=${case%%|*} reason=${case#*|}
  run "$halvex" --demo "$file"
  [ "$status" = 2 ] && [ ! -s "$work/out" ] || fail "--demo $file: status $status"
  [ "$(wc -l <"$work/err")" = 1 ] && grep -q "^halvex: cannot play demonstration: $file: .*$reason" "$work/err" ||
    fail "--demo $file: $(cat "$work/err")"
done
printf '10 press P\n' >"$work/good.keys"
for demo in 03-focus "$work/good.keys"; do
  run "$halvex" --demo "$demo"
  [ "$status" = 1 ] && grep -q '^\[FATAL ERROR\]' "$work/out" || fail "--demo $demo did not start the program: status $status"
done
run "$replay" --version extra
[ "$status" = 2 ] || fail "halvex-replay --version extra: status $status"
echo "arguments checked"
