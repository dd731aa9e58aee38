#!/usr/bin/env bash
# halvex-replay's command line, one row per case: --help and --version answer
# on standard output with status 0; a wrong argument is one line naming it and
# why, then where to read more; an input that cannot be read and an output
# that cannot be written (the folder, the CSV, a dump, a shot, its PNG) are one
# line "halvex-replay: <what>: <path>: <reason>"; every failure has status 2
# and nothing on standard output.
# Usage: replay_arguments.sh <halvex-replay>
set -euo pipefail
replay=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
cd "$work"
echo "not a folder" > file
printf '5 down 4\n6 hold 4\n' > bad-keys.txt
printf '5 press F1\n' > help-open.keys
printf '5 press F1\n15 press SPACE\n' > help-left.keys
mkdir no-converter
failures=0
try="Try 'halvex-replay --help' for more information."
short=(--frames 2 --size 64x36 --dir "$work/out")

# check <status> <expected standard error> <arguments...>
check() {
  local want_status=$1 want_err=$2 status=0
  shift 2
  timeout 120 env PATH="$work/no-converter" "$replay" "$@" >stdout 2>stderr || status=$?
  if [ "$status" != "$want_status" ] || [ "$(cat stderr)" != "$want_err" ]; then
    echo "FAIL: $*: status $status (want $want_status), standard error:" >&2
    sed 's/^/  | /' stderr >&2
    echo "  want:" >&2
    printf '%s\n' "$want_err" | sed 's/^/  | /' >&2
    failures=$((failures + 1))
  fi
  if [ "$want_status" != 0 ] && [ -s stdout ]; then
    echo "FAIL: $*: printed on standard output" >&2
    failures=$((failures + 1))
  fi
}

check 0 "" --help
head -n 1 stdout | grep -q '^usage: halvex-replay ' || { echo "FAIL: --help: no usage on standard output" >&2; exit 1; }
check 0 "" --version
grep -q "^halvex-replay [0-9]" stdout || { echo "FAIL: --version: $(cat stdout)" >&2; exit 1; }
check 0 "" "${short[@]}"

# Wrong arguments.
check 2 "halvex-replay: --help: x: takes no other argument
$try" --help x
check 2 "halvex-replay: --version: extra: takes no other argument
$try" --version extra
check 2 "halvex-replay: --bogus: unknown option
$try" --bogus
check 2 "halvex-replay: --frames: (none): needs a value
$try" --frames
check 2 "halvex-replay: --frames: abc: not a whole number
$try" --frames abc
check 2 "halvex-replay: --frames: 5x: not a whole number
$try" --frames 5x
check 2 "halvex-replay: --frames: 0: must be from 1 to 100000000
$try" --frames 0
check 2 "halvex-replay: --frames: 99999999999999999999: must be from 1 to 100000000
$try" --frames 99999999999999999999
check 2 "halvex-replay: --frame-time: fast: not a number
$try" --frame-time fast
check 2 "halvex-replay: --frame-time: 0: must be between 0 and 10 seconds
$try" --frame-time 0
check 2 "halvex-replay: --size: 640: not WxH
$try" --size 640
check 2 "halvex-replay: --size: abc: not a whole number
$try" --size 640xabc
check 2 "halvex-replay: --size: 0: must be from 1 to 16384
$try" --size 0x480
check 2 "halvex-replay: --random-keys: -1: must be from 0 to 4294967295
$try" --random-keys -1
check 2 "halvex-replay: --dump: x: not a whole number
$try" --dump x=d.csv
check 2 "halvex-replay: --shot: 3: not FRAME=FILE
$try" --shot 3
check 2 "halvex-replay: --dump: 5=: not FRAME=FILE
$try" --dump 5=
check 2 "halvex-replay: --shot: 5=: not FRAME=FILE
$try" --shot 5= "${short[@]}"
check 2 "halvex-replay: --kiosk: 0: not a whole number of seconds from 1 to 86400
$try" --kiosk=0
check 2 "halvex-replay: --kiosk: 3m: not a whole number of seconds from 1 to 86400
$try" --kiosk=3m
check 2 "halvex-replay: --keys: k.txt: --random-keys excludes it
$try" --keys k.txt --random-keys 1

# The help page's wait counts toward --frames: opened at frame 5 and never
# left, the run ends with the frames (6 in the CSV, 24 pumps of the wait) and
# says so; left with Space 10 pumps later, the run has 20 frames in its CSV.
check 0 "halvex-replay: the 30 frames ended in the help page, which still waits for Space" \
  --keys help-open.keys --frames 30 --size 64x36 --dir "$work/out" --csv help-open.csv
[ "$(wc -l <help-open.csv)" = 7 ] || { echo "FAIL: help page left open: $(wc -l <help-open.csv) CSV lines, not 7" >&2; failures=$((failures + 1)); }
check 0 "" --keys help-left.keys --frames 30 --size 64x36 --dir "$work/out" --csv help-left.csv
[ "$(wc -l <help-left.csv)" = 21 ] || { echo "FAIL: help page left: $(wc -l <help-left.csv) CSV lines, not 21" >&2; failures=$((failures + 1)); }

# Files that cannot be read or written.
check 2 "halvex-replay: cannot read key script: /nonexistent/keys.txt: No such file or directory" \
  --keys /nonexistent/keys.txt "${short[@]}"
check 2 "halvex-replay: cannot read key script: $work: Is a directory" --keys "$work" "${short[@]}"
check 2 "halvex-replay: bad key script: bad-keys.txt: line 2: expected down, up, press or mouse" --keys bad-keys.txt "${short[@]}"
check 2 "halvex-replay: cannot make folder: $work/file/dd: Not a directory" --frames 2 --size 64x36 --dir "$work/file/dd"
check 2 "halvex-replay: cannot write CSV: $work/file/run.csv: Not a directory" "${short[@]}" --csv "$work/file/run.csv"
check 2 "halvex-replay: cannot write CSV: /dev/full: No space left on device" "${short[@]}" --csv /dev/full
check 2 "halvex-replay: cannot write dump: $work/file/d.csv: Not a directory" "${short[@]}" --dump 1="$work/file/d.csv"
check 2 "halvex-replay: cannot write dump: /dev/full: No space left on device" "${short[@]}" --dump 1=/dev/full
check 2 "halvex-replay: cannot write shot: $work/file/s.bmp: Not a directory" "${short[@]}" --shot 1="$work/file/s.bmp"
check 2 "halvex-replay: cannot convert shot to PNG: $work/s.bmp: ImageMagick (magick or convert) not found" \
  "${short[@]}" --shot 1="$work/s.bmp" --png
[ -f "$work/s.bmp" ] || { echo "FAIL: the shot's BMP is gone after a failed conversion" >&2; failures=$((failures + 1)); }

[ "$failures" = 0 ] || exit 1
echo "halvex-replay's command line checked"
