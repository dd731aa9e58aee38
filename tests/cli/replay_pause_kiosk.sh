#!/usr/bin/env bash
# halvex-replay's pause and kiosk mode.
# Pause: B pauses and Pause resumes. While paused the particles stay byte for
# byte as they were, even with a magnet key held and the scraper's arrow key;
# after the resume they go on exactly as a run without the pause does from
# where it stopped, only later by the frames it was paused. A beam paused at
# its focus makes no new collision products.
# One step: N while paused moves the particles exactly as the running run's
# next frame, with its figures (distance, step, sizes, the element in the ring),
# and the run stays paused; in the ring with Shift held the steps are cut at
# the elements' ends as a running run's are.
# Kiosk mode, on the virtual clock (frames of 1/8 s, so the times add up
# exactly): Escape and Q do not end the run; 3 minutes with no key, touch or
# mouse input bring back the start-up state (the CSV's count, distance, speed
# and mode flags as in frame 0), 2 minutes 59 s do not; the help page left open
# is left when the idle time is over; a key held keeps the idle time from
# starting; Ctrl+Alt+End ends the run.
# Usage: replay_pause_kiosk.sh <halvex-replay>
set -euo pipefail
replay=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
cd "$work"

# ---- pause
# Frames of 1/64 s, which the clock adds up exactly, so the resumed steps are
# bit for bit the steps of the run without the pause.
frame_time=0.015625
# Both runs put the scraper in and squeeze the beam with 4 first; the second
# pauses at frame 70 and resumes at frame 110 (a press at tick T acts in frame
# T), holding 5 and then the left arrow, which moves the scraper, between.
printf '5 press S\n20 down 4\n60 up 4\n' >plain.keys
printf '5 press S\n20 down 4\n60 up 4\n70 press B\n80 down 5\n95 up 5\n96 down LEFT\n108 up LEFT\n110 press PAUSE\n' \
  >paused.keys
run() { # run <keys> <dumps...>
  local keys=$1 args=()
  shift
  for f in "$@"; do args+=(--dump "$f=$work/${keys%.keys}-$f.csv"); done
  timeout 120 "$replay" --keys "$keys" --frames 180 --frame-time "$frame_time" --size 160x90 --dir "$work/out" \
    "${args[@]}" || fail "halvex-replay $keys: status $?"
}
run plain.keys 69 130
# Paused from frame 70 to 110 (step 0); frame 110 resumes with the step of a paused frame.
paused_frames=$((110 - 70 + 1))
run paused.keys 75 92 105 $((130 + paused_frames))

cmp -s plain-69.csv paused-75.csv || fail "the particles moved in the first paused frames"
cmp -s paused-75.csv paused-92.csv || fail "the particles moved while paused with 5 held"
cmp -s paused-75.csv paused-105.csv || fail "the particles moved while paused"
cmp -s plain-130.csv "paused-$((130 + paused_frames)).csv" || fail "after the resume the run does not go on from where it stopped"
cmp -s plain-69.csv plain-130.csv && fail "the beam did not move in 60 unpaused frames (the check above proves nothing)"
[ "$(wc -l <paused-75.csv)" -gt 1000 ] || fail "the paused beam has almost no particles: $(wc -l <paused-75.csv) lines"

# A parallel beam squeezed to its focus in slow motion, paused in the frame
# after its first collision products came: while it stands still there, the
# luminosity stays above the products' threshold, and no more come.
printf '5 press P\n10 down 4\n80 down SHIFT\n186 press B\n' >focus.keys
timeout 120 "$replay" --keys focus.keys --frames 230 --size 160x90 --dir "$work/out" --csv focus.csv ||
  fail "halvex-replay focus.keys: status $?"
# frame, step, luminosity, collision products
awk -F, 'NR > 1 { print $1, $3, $8, $16 }' focus.csv >focus.rows
awk '$1 == 185 { came = $4 } $1 >= 186 {
       if ($2 != 0) { print "frame " $1 " not paused: step " $2; exit 1 }
       if ($3 < 1e33) { print "frame " $1 ": luminosity " $3 " makes no products even unpaused"; exit 1 }
       if ($4 > came) { print "frame " $1 ": " $4 " collision products, " came " when paused"; exit 1 }
     } END { if (!(came > 0)) { print "no collision products before the pause"; exit 1 } }' focus.rows ||
  fail "collision products while paused at the focus"

# ---- one step (the scraper in, as in plain.keys)
# A press at tick T acts in frame T; the frame that pauses does not move, so
# the Nth step of a run paused at frame P is the running run's frame P + N - 1.
run_csv() { # run_csv <keys> <frames> <dumps...>
  local keys=$1 frames=$2 args=()
  shift 2
  for f in "$@"; do args+=(--dump "$f=$work/${keys%.keys}-$f.csv"); done
  timeout 120 "$replay" --keys "$keys" --frames "$frames" --frame-time "$frame_time" --size 160x90 \
    --dir "$work/out" --csv "${keys%.keys}.csv" "${args[@]}" || fail "halvex-replay $keys: status $?"
}
# The CSV's figures of a frame, without its number and the collision products
# (a standing beam makes none).
figures() { awk -F, -v f="$2" 'NR > 1 && $1 == f { NF = 15; $1 = ""; print }' "$1"; }
printf '5 press S\n20 down 4\n60 up 4\n70 press B\n75 press N\n80 press N\n100 press PAUSE\n' >stepped.keys
run_csv stepped.keys 110 75 79 80
run_csv plain.keys 110 70 71
cmp -s plain-70.csv stepped-75.csv || fail "one step after the pause is not the running run's next frame"
cmp -s plain-70.csv stepped-79.csv || fail "after one step the run did not stay paused"
cmp -s plain-71.csv stepped-80.csv || fail "the second step is not the running run's frame after the first"
cmp -s plain-70.csv plain-71.csv && fail "the beam did not move in a running frame (the checks above prove nothing)"
[ "$(figures stepped.csv 80)" = "$(figures plain.csv 71)" ] ||
  fail "the second step's figures differ: $(figures stepped.csv 80) against $(figures plain.csv 71)"
{ echo '5 press I'; echo '9 down SHIFT'; } >ring.keys
{ cat ring.keys; echo '150 press B'; for t in $(seq 155 2 235); do echo "$t press N"; done; } >ring_stepped.keys
run_csv ring.keys 200 190
run_csv ring_stepped.keys 240 235
cmp -s ring-190.csv ring_stepped-235.csv || fail "41 steps in the ring with Shift are not the running run's 41 frames"
[ "$(figures ring_stepped.csv 235)" = "$(figures ring.csv 190)" ] ||
  fail "after 41 steps in the ring the figures differ: $(figures ring_stepped.csv 235) against $(figures ring.csv 190)"
[ "$(awk -F, 'NR > 1 && $1 > 150 && $1 <= 190 && $3 < 0.003 { n++ } END { print n + 0 }' ring.csv)" -gt 0 ] ||
  fail "no step in the ring was cut at an element's end (the ring's check proves nothing)"

# ---- kiosk mode
frame_time=0.125

# Lattice mode, double speed, space charge, the scraper and the pause; Escape
# and Q; the last input is a mouse move at tick 50. The start-up state is
# unpaused: its distance grows again. The chord comes long after the reset.
cat >changed.keys <<'KEYS'
5 press I
10 press ADD
15 press C
20 press S
25 press B
30 press ESCAPE
40 press Q
50 mouse 10 10 0
1700 down CTRL
1700 down ALT
1701 press END
KEYS
# The state columns: count, distance, speed, lattice_mode, fodo_mode, space_charge_on, momentum_spread.
state() { awk -F, 'NR > 1 { print NR - 2, $1, $5 "," $2 "," $4 "," $12 "," $13 "," $14 "," $15 }' "$1"; }

timeout 300 "$replay" --kiosk --keys changed.keys --frames 3000 --frame-time "$frame_time" --size 160x90 \
  --dir "$work/out" --csv changed.csv 2>err || fail "halvex-replay --kiosk: status $?: $(cat err)"
state changed.csv >changed.state
start=$(awk 'NR == 1 { print $3 }' changed.state)
rows=$(wc -l <changed.state)
[ "$rows" -gt 100 ] || fail "the run ended after $rows frames: Escape or Q ended it"
[ "$rows" -lt 3000 ] || fail "Ctrl+Alt+End did not end the run"
# The row of the frame after the mouse move, where the idle time starts; and
# the first row after it in the start-up state again.
idle=$(awk '$2 >= 50 { print $1; exit }' changed.state)
back=$(awk -v s="$start" -v i="$idle" '$1 > i && $3 == s { print $1; exit }' changed.state)
[ -n "$back" ] || fail "the start-up state ($start) never came back"
# Lattice mode, double speed and space charge until then.
changed() { awk -v r="$1" '$1 == r { split($3, f, ","); exit !(f[3] == 2 && f[4] == 1 && f[6] == 1) }' changed.state; }
changed $((idle + 1)) || fail "the keys did not change the state: $(sed -n "$((idle + 2))p" changed.state)"
changed $((back - 2)) || fail "the state changed before the reset: $(sed -n "$((back - 1))p" changed.state)"
# 180 s is 1440 frames of 1/8 s; 2:59 is 1432.
frames=$((back - idle))
[ "$frames" -ge 1440 ] && [ "$frames" -le 1441 ] || fail "the reset came after $frames frames of $frame_time s, not 180 s"

# The help page opened and left up: the idle time ends its wait too (10 s
# here, 80 frames), and the run goes on, in the start-up state.
printf '5 press I\n10 press F1\n' >help.keys
timeout 300 "$replay" --kiosk=10 --keys help.keys --frames 400 --frame-time "$frame_time" --size 160x90 \
  --dir "$work/out" --csv help.csv 2>err || fail "halvex-replay --kiosk=10: status $?: $(cat err)"
[ ! -s err ] || fail "the help page's wait did not end: $(cat err)"
state help.csv >help.state
start=$(awk 'NR == 1 { print $3 }' help.state)
awk '$2 >= 8 && $2 < 10 { split($3, f, ","); exit !(f[4] == 1) }' help.state || fail "I did not turn the lattice on"
back=$(awk -v s="$start" '$1 > 5 && $3 == s { print $1; exit }' help.state)
[ -n "$back" ] || fail "the start-up state did not come back after the help page"
[ "$(wc -l <help.state)" -gt $((back + 100)) ] || fail "the run did not go on after the help page"

# A key held is input all the while it is down: the idle time (10 s, 80
# frames) starts after frame 199, the last with 4 down, not when it went down.
printf '3 press I\n5 down 4\n200 up 4\n' >held.keys
timeout 300 "$replay" --kiosk=10 --keys held.keys --frames 400 --frame-time "$frame_time" --size 160x90 \
  --dir "$work/out" --csv held.csv 2>err || fail "halvex-replay --kiosk=10 held.keys: status $?: $(cat err)"
state held.csv >held.state
start=$(awk 'NR == 1 { print $3 }' held.state)
back=$(awk -v s="$start" '$1 > 5 && $3 == s { print $2; exit }' held.state)
[ -n "$back" ] || fail "the start-up state did not come back after 4 was let go"
[ "$back" -ge 279 ] && [ "$back" -le 280 ] || fail "with 4 held from frame 5 to 199 the reset came at frame $back, not 279"
echo "pause and kiosk mode checked"
