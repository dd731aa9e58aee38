#!/usr/bin/env bash
# halvex-replay at 3840x2160 with --scale 2 against the same run at 1920x1080:
# the figures are the same line for line (the program sees one logical
# screen), the frame holds the full drawable, and the caption, the goal text,
# the magnet readouts and "Press F1 for help" are the 1920x1080 frame's with
# every pixel doubled. The luminosity texts, drawn by the font at twice its
# size, are enlarged smoothly at scale 1 and in sharp blocks at scale 2: they
# stand in the same place at the same size (their lit pixels' bounds,
# doubled, within one texel). A scale the option does not take is refused.
# Called as: replay_scale.sh <path-to-halvex-replay>
set -euo pipefail
replay=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch

run() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  "$replay" --frames 61 --dir "$work/$name" --csv "$work/$name.csv" --shot "60=$work/$name.bmp" "$@" >/dev/null
}
run one --size 1920x1080
run two --size 3840x2160 --scale 2
cmp -s "$work/one.csv" "$work/two.csv" || fail "the figures differ at scale 2"
[ "$(identify -format '%wx%h' "$work/two.bmp")" = 3840x2160 ] || fail "the scale-2 frame is not the full drawable"
convert "$work/one.bmp" -sample 200% "$work/doubled.png"

# Pixels of the scale-2 frame that differ from the doubled one, in a crop
# given in logical pixels.
differing() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  local crop="$((2 * w))x$((2 * h))+$((2 * x))+$((2 * y))"
  convert "$work/doubled.png" -crop "$crop" +repage "$work/a.png"
  convert "$work/two.bmp" -crop "$crop" +repage "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
lit() { convert "$work/$1" -crop "$2" +repage -colorspace gray -threshold 8% -format '%[fx:round(mean*w*h)]' info:; }

# Caption and goal text; the magnet readouts; the help hint at the bottom.
for crop in 400x280+0+0 300x48+1420+0 200x14+0+1066; do
  [ "$(lit one.bmp "$crop")" -gt 100 ] || fail "nothing drawn in $crop at 1920x1080"
  d=$(differing "$crop")
  [ "$d" = 0 ] || fail "$d pixels of $crop are not the 1920x1080 frame's doubled"
done

# The luminosity texts' lit bounds (x0 y0 x1 y1) in logical pixels.
bounds() {
  convert "$work/$1" -crop "$2" +repage -colorspace gray -threshold 8% -format '%@' info: |
    awk -F'[x+]' -v s="$3" -v ox="$4" -v oy="$5" '{ printf "%d %d %d %d", ($3 / s) + ox, ($4 / s) + oy, ($3 + $1) / s + ox, ($4 + $2) / s + oy }'
}
read -r a0 b0 a1 b1 <<<"$(bounds one.bmp 400x60+1420+48 1 1420 48)"
read -r c0 d0 c1 d1 <<<"$(bounds two.bmp 800x120+2840+96 2 1420 48)"
for pair in "$a0 $c0" "$b0 $d0" "$a1 $c1" "$b1 $d1"; do
  read -r p q <<<"$pair"
  [ $((p - q)) -ge -2 ] && [ $((p - q)) -le 2 ] ||
    fail "the luminosity texts stand at $a0,$b0-$a1,$b1 at scale 1 but $c0,$d0-$c1,$d1 at scale 2"
done
[ $((a1 - a0)) -gt 150 ] || fail "no luminosity texts found: $a0,$b0-$a1,$b1"

for bad in 0 9 two; do
  if "$replay" --frames 1 --scale "$bad" >/dev/null 2>"$work/err"; then fail "--scale $bad was taken"; fi
  grep -q -- "--scale" "$work/err" || fail "--scale $bad: $(cat "$work/err")"
done
echo "replay_scale.sh: scale 2 is the 1920x1080 frame doubled"
