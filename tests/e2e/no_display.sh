#!/usr/bin/env bash
# With no display and SDL_VIDEODRIVER set but empty, the program does not run
# unseen on a display-less driver: it prints the one fatal line and exits with
# status 1, as with the variable unset.
# Called as: no_display.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
program=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch

for setting in "SDL_VIDEODRIVER=" "SDL_VIDEODRIVER= DISPLAY="; do
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR $setting timeout 60 "$program" \
    >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] || fail "$setting: exit status $status"
  printf '\n[FATAL ERROR] Failed To Register The Window Class.\n' | cmp -s - "$work/stdout" ||
    fail "$setting: stdout was: $(od -c "$work/stdout")"
  echo "$setting, no display: one fatal line, status 1"
done
