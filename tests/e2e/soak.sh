#!/usr/bin/env bash
# Soak: the program's own frame loop under halvex-replay with seeded random
# presses and holds of every key and random pointer moves on a touch screen
# (drags and the Reset button), for many frames. Checks from the per-frame
# figures that the live count stays within 0..10000, the collision list within
# its bound, the luminosity a number, every live particle finite at a few
# frames, the beam never standing still (a random script never pauses), and
# (outside sanitizer builds, whose allocator keeps freed memory in
# quarantine) that the resident memory stays flat once the run has warmed up.
# Run under the ASan/UBSan build, any memory or undefined-behaviour error ends
# the replay with a non-zero status and fails the soak.
# HALVEX_SOAK_FRAMES sets the length (default 3000); HALVEX_SOAK_SEED the seed.
# Called as: soak.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
bin_dir=${HALVEX_BINARY_DIR:?HALVEX_BINARY_DIR must point at the build}
replay="$bin_dir/tools/halvex-replay/halvex-replay"
frames=${HALVEX_SOAK_FRAMES:-3000}
seed=${HALVEX_SOAK_SEED:-20240611}
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch

[ -x "$replay" ] || fail "no halvex-replay at $replay"
sanitized=0
grep -q '^HALVEX_SANITIZE:BOOL=ON' "$bin_dir/CMakeCache.txt" 2>/dev/null && sanitized=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

dumps=()
for f in $((frames / 4)) $((frames / 2)) $((3 * frames / 4)) $((frames - 1)); do
  dumps+=(--dump "$f=$work/dump-$f.csv")
done

# A guard against a replay that never ends (the help page's wait counts
# toward --frames, so none should): far above a run's time on a busy machine.
limit=$((60 + frames / 10))
[ "$sanitized" -eq 1 ] && limit=$((limit * 6))
status=0
timeout "$limit" "$replay" --random-keys "$seed" --frames "$frames" --size 640x360 --touch --dir "$work/run" \
  --csv "$work/figures.csv" --rss "${dumps[@]}" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 124 ] && fail "replay did not finish $frames frames within ${limit}s"
[ "$status" -eq 0 ] || { tail -40 "$work/stderr" >&2; fail "replay ended with status $status"; }
[ ! -s "$work/stderr" ] || { tail -40 "$work/stderr" >&2; fail "replay wrote to stderr"; }

header=$(head -1 "$work/figures.csv")
column() {
  awk -F, -v name="$1" '{ for (i = 1; i <= NF; i++) if ($i == name) { print i; exit } }' <<<"$header"
}
count_col=$(column count)
products_col=$(column collision_products)
luminosity_col=$(column luminosity)
step_col=$(column step)
peak_col=$(column peak_luminosity)
rss_col=$(column rss_kb)
[ -n "$count_col" ] && [ -n "$products_col" ] && [ -n "$step_col" ] && [ -n "$rss_col" ] || fail "unexpected CSV header: $header"

# Each pump of the help page's wait counts as one of the frames, and the CSV
# numbers frames by pump: a run that went the whole way ends at frame
# frames - 1 or later.
last=$(tail -n 1 "$work/figures.csv" | cut -d, -f1)
[ "$last" -ge $((frames - 1)) ] || fail "the run ended at frame $last of $frames"

awk -F, -v c="$count_col" -v p="$products_col" -v l="$luminosity_col" -v k="$peak_col" -v s="$step_col" '
  NR == 1 { next }
  $s + 0 == 0 && !still { print "frame " $1 ": step 0, a random script paused the run"; still = 1; bad = 1 }
  $c !~ /^[0-9]+$/ || $c + 0 > 10000 { print "frame " $1 ": count " $c; bad = 1 }
  $p + 0 > 800 { print "frame " $1 ": " $p " collision products"; bad = 1 }
  tolower($l) ~ /nan/ || tolower($k) ~ /nan/ { print "frame " $1 ": luminosity " $l ", peak " $k; bad = 1 }
  { if ($c + 0 < 10000) lossy++; if ($p + 0 > 0) colliding++ }
  END { if (bad) exit 1; printf "%d frames with losses, %d with collision products\n", lossy, colliding }
' "$work/figures.csv" || fail "figures out of range"

for f in "$work"/dump-*.csv; do
  [ -f "$f" ] || fail "a particle dump is missing"
  head -1 "$f" | grep -qx 'x,y,xp,yp,momentum' || fail "$(basename "$f"): bad header"
  if awk 'NR > 1 && tolower($0) ~ /nan|inf/ { exit 0 } END { exit 1 }' "$f"; then
    fail "$(basename "$f"): a live particle is not finite"
  fi
done

if [ "$sanitized" -eq 1 ]; then
  echo "soak: $frames frames under ASan/UBSan, no errors; memory check skipped (allocator quarantine)"
  exit 0
fi

# Memory: after the warm-up (fonts derived, collision list grown) the resident
# size may wander but not grow with the frame count. Mesa compiles a new
# pipeline variant the first time a combination of GL state is drawn, which
# steps the size up by a few megabytes whenever the random keys reach a mode
# not seen before; a leak of a kilobyte a frame passes 16 MB within a long run.
warm=$((frames < 15000 ? frames / 3 : 5000))
awk -F, -v r="$rss_col" -v warm="$warm" '
  NR == 1 { next }
  $1 + 0 <= warm { base = $r; next }
  { if ($r + 0 > peak) peak = $r + 0 }
  END {
    growth = peak - base
    printf "rss %d kB after %d frames, at most %d kB later (+%d kB)\n", base, warm, peak, growth
    exit !(growth <= 16384)
  }
' "$work/figures.csv" || fail "resident memory grew after the warm-up"
echo "soak: $frames frames, seed $seed: figures in range, particles finite, memory flat"
