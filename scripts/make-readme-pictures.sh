#!/usr/bin/env bash
# Makes every picture the README shows, docs/<name>.png, with halvex-replay
# from the key script beside it, docs/<name>-keys.txt, at 1280x720. Run it
# after any change to what the program draws, and commit the pictures.
# Usage: scripts/make-readme-pictures.sh [out-dir]   (default: docs)
# HALVEX_REPLAY names the replay program; without it, build/ (the default
# preset) is built first.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
replay=${HALVEX_REPLAY:-}
if [ -z "$replay" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target halvex-replay -j"${HALVEX_JOBS:-$(nproc)}" >/dev/null
  replay=build/tools/halvex-replay/halvex-replay
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, then the frame captured: far enough into the run for the view to settle.
pictures=(
  "free-space 60"
  "lattice 150"
  "phase-space 150"
  "collisions 230"
  "help 5"
)
for picture in "${pictures[@]}"; do
  read -r name frame <<<"$picture"
  "$replay" --keys "docs/$name-keys.txt" --frames $((frame + 20)) --size 1280x720 --dir "$work/$name" \
    --shot "$frame=$work/$name.bmp" >/dev/null
  [ -f "$work/$name.bmp" ] || { echo "make-readme-pictures: frame $frame of $name was not captured" >&2; exit 1; }
  # No date or time chunks, so the same pixels give the same file.
  convert "$work/$name.bmp" -define png:exclude-chunks=date,time "$out/$name.png"
  echo "$out/$name.png"
done
