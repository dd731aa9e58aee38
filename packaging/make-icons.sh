#!/usr/bin/env bash
# Makes the program's icons from its own picture: halvex-replay draws a
# parallel beam squeezed by the focusing quadrupole, its particles luminous so
# that the beam still shows at 48 pixels, at 1920x1080; ImageMagick cuts out
# the beam pipe with its poles as a disc and scales it to the icon sizes. Writes packaging/icons/halvex-N.png
# (N = 48, 128, 256 for the desktop; 192 and 512 as well for the web app, the
# sizes browsers ask of an installable one) and packaging/halvex.ico (256, 48,
# 32, 24, 16) for Windows.
# Usage: packaging/make-icons.sh [halvex-replay]   (default: the build folder's)
set -euo pipefail
cd "$(dirname "$0")/.."
replay=${1:-build/tools/halvex-replay/halvex-replay}
[ -x "$replay" ] || { echo "no halvex-replay at $replay: build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# P: a parallel beam; L: luminous particles; 4 held: the focusing quadrupole,
# in slow motion (Shift) near the focus.
printf '%s\n' '5 press P' '6 press L' '10 down 4' '80 down SHIFT' >"$work/keys.txt"
"$replay" --keys "$work/keys.txt" --frames 231 --size 1920x1080 --dir "$work" \
  --shot 230="$work/frame.bmp" --png
# At 1920x1080 the pipe is a disc of radius 518 about the centre, its poles
# just outside, and every text lies beyond radius 540.
convert "$work/frame.png" -crop 1080x1080+420+0 +repage \
  \( -size 1080x1080 xc:black -fill white -draw "circle 540,540 540,1" \) \
  -alpha off -compose CopyOpacity -composite "$work/disc.png"
for size in 48 128 192 256 512; do
  convert "$work/disc.png" -filter Lanczos -resize "${size}x${size}" -strip "packaging/icons/halvex-$size.png"
done
convert "$work/disc.png" -filter Lanczos -define icon:auto-resize=256,48,32,24,16 packaging/halvex.ico
echo "wrote packaging/icons/halvex-{48,128,192,256,512}.png and packaging/halvex.ico"
