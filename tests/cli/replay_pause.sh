#!/usr/bin/env bash
# Pause in halvex-replay: B pauses and Pause resumes. While paused the
# particles stay byte for byte as they were, even with a magnet key held; after
# the resume they go on exactly as a run without the pause does from where it
# stopped, only later by the frames it was paused.
# Usage: replay_pause.sh <halvex-replay>
set -euo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Frames of 1/64 s, which the clock adds up exactly, so the resumed steps are
# bit for bit the steps of the run without the pause.
frame_time=0.015625
# Both runs squeeze the beam with 4 first; the second pauses at frame 70 and
# resumes at frame 110 (a press at tick T acts in frame T), holding 5 between.
printf '20 down 4\n60 up 4\n' >plain.keys
printf '20 down 4\n60 up 4\n70 press B\n80 down 5\n95 up 5\n110 press PAUSE\n' >paused.keys
run() { # run <keys> <dumps...>
  local keys=$1 args=()
  shift
  for f in "$@"; do args+=(--dump "$f=$work/${keys%.keys}-$f.csv"); done
  timeout 120 "$replay" --keys "$keys" --frames 180 --frame-time "$frame_time" --size 160x90 --dir "$work/out" "${args[@]}" ||
    fail "halvex-replay $keys: status $?"
}
run plain.keys 69 130
# Paused from frame 70 to 110 (step 0); frame 110 resumes with the step of a paused frame.
shift=$((110 - 70 + 1))
run paused.keys 75 92 105 $((130 + shift))

cmp -s plain-69.csv paused-75.csv || fail "the particles moved in the first paused frames"
cmp -s paused-75.csv paused-92.csv || fail "the particles moved while paused with 5 held"
cmp -s paused-75.csv paused-105.csv || fail "the particles moved while paused"
cmp -s plain-130.csv "paused-$((130 + shift)).csv" || fail "after the resume the run does not go on from where it stopped"
cmp -s plain-69.csv plain-130.csv && fail "the beam did not move in 60 unpaused frames (the check above proves nothing)"
[ "$(wc -l <paused-75.csv)" -gt 1000 ] || fail "the paused beam has almost no particles: $(wc -l <paused-75.csv) lines"
echo "pause checked"
