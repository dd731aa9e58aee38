#!/usr/bin/env bash
# Figures for halvex.exe under Wine (1280x720, Mesa's software renderer in a
# virtual X server), printed, not judged:
#  - start-up: seconds from starting the program to its window being mapped,
#    over several starts in a prefix that has run it once already;
#  - frame pacing: the intervals between buffer swaps, taken from Wine's own
#    OpenGL trace (the wgl channel logs every swap with a millisecond time).
# Usage: wine_figures.sh <halvex.exe> [seconds of running, default 10] [starts, default 3]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine_env.sh
source "$here/wine_env.sh"

wine_setup "${1:?usage: wine_figures.sh <halvex.exe> [seconds] [starts]}"
seconds=${2:-10}
starts=${3:-3}

# The first start also sets up the prefix's own services; it is not counted.
start_halvex
wait_for_halvex
hold_until 30 q exit_recorded || fail "Q did not end the program"
wait_for_exit 20

startup=()
for i in $(seq 1 "$starts"); do
  start_halvex
  wait_for_halvex
  startup+=("$(seconds_between "$start_time" "$mapped_time")")
  hold_until 30 q exit_recorded || fail "Q did not end the program"
  wait_for_exit 20
done
echo "start-up to window mapped (s): ${startup[*]}"

WINEDEBUG=+timestamp,+wgl start_halvex
wait_for_halvex
sleep "$seconds"
hold_until 30 q exit_recorded || fail "Q did not end the program"
wait_for_exit 20
grep 'wglSwapBuffers' "$work/stderr" | cut -d: -f1 | awk '
  { t[n++] = $1 * 1000 }
  END {
    if (n < 3) { print "frame pacing: fewer than 3 swaps traced"; exit 1 }
    # Intervals, sorted (insertion sort: a few thousand values at most).
    for (i = 1; i < n; i++) d[i - 1] = t[i] - t[i - 1]
    m = n - 1
    for (i = 1; i < m; i++) { v = d[i]; for (j = i - 1; j >= 0 && d[j] > v; j--) d[j + 1] = d[j]; d[j + 1] = v }
    sum = 0; for (i = 0; i < m; i++) sum += d[i]
    printf "frame pacing: %d frames in %.2f s, %.1f frames/s; interval mean %.2f ms, median %.0f, 5%% %.0f, 95%% %.0f, max %.0f ms\n",
      m, (t[n - 1] - t[0]) / 1000, m * 1000 / (t[n - 1] - t[0]), sum / m, d[int(m / 2)], d[int(m * 0.05)], d[int(m * 0.95)], d[m - 1]
  }'
