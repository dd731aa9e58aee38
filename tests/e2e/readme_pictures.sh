#!/usr/bin/env bash
# The README's pictures are what the program draws now: every docs/<name>.png
# is made again from its key script and compared pixel for pixel (not byte for
# byte: the files may carry an encoder's dates) with the committed one.
set -euo pipefail
source_dir=${HALVEX_SOURCE_DIR:?HALVEX_SOURCE_DIR must point at the sources}
bin_dir=${HALVEX_BINARY_DIR:?HALVEX_BINARY_DIR must point at the build}
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch

HALVEX_REPLAY="$bin_dir/tools/halvex-replay/halvex-replay" \
  "$source_dir/scripts/make-readme-pictures.sh" "$work" >/dev/null
made=0 stale=()
for committed in "$source_dir"/docs/*.png; do
  name=$(basename "$committed")
  [ -f "$work/$name" ] || { stale+=("$name: not made by the script"); continue; }
  made=$((made + 1))
  # A pixel differs when a channel is off by more than 2 %: a redrawn glyph or
  # moved beam changes whole levels, a software renderer's rounding on another
  # processor at most one or two.
  differing=$(compare -metric AE -fuzz 2% "$work/$name" "$committed" null: 2>&1) || true
  [ "$differing" = 0 ] || stale+=("$name: $differing pixels differ")
done
[ "$made" -gt 0 ] || fail "no pictures in docs/"
if [ ${#stale[@]} -gt 0 ]; then
  printf 'readme_pictures: %s\n' "${stale[@]}" >&2
  fail "the README's pictures no longer show what the program draws;" \
    "run scripts/make-readme-pictures.sh and commit docs/*.png"
fi
echo "readme_pictures: $made pictures match what the program draws"
