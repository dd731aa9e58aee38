#!/usr/bin/env bash
# An installed copy (cmake --install into a prefix) is known by its layout, not
# by what it may write: run as root, and as an ordinary user who owns the
# prefix, it writes its lattice file into ~/.local/share/halvex and its
# screenshot into ~/Pictures, and nothing beside itself.
# Called as: installed.sh <path-to-halvex> [<bin-dir>]
set -euo pipefail
# shellcheck source=../x_server.sh
source "$(dirname "$0")/../x_server.sh"
begin_x_session
chmod 755 "$work"

use_x_server 1280x720
unset XDG_DATA_HOME XDG_CONFIG_HOME

# run_installed <name> <command prefix...>: installs into $work/<name>/prefix,
# owned by whoever the command prefix runs as, with a home of its own; runs
# the program there, saves a screenshot with Ctrl+S and quits with Q.
run_installed() {
  local name=$1 owner
  shift
  local base="$work/$name" prefix="$work/$name/prefix" home="$work/$name/home"
  mkdir -p "$base" "$home"
  cmake --install "$HALVEX_BINARY_DIR" --prefix "$prefix" >/dev/null
  owner=$("$@" id -u):$("$@" id -g)
  chown -R "$owner" "$base"
  (cd "$base" && exec "$@" env HOME="$home" "$prefix/bin/halvex" >"$base/stdout" 2>"$base/stderr") &
  app_pid=$!
  wait_for_window 60 --pid "$app_pid" || wait_for_window 5 --name '^Halvex' ||
    fail "$name: no window appeared: $(cat "$base/stderr")"
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  saved() { grep -q '^halvex: screenshot saved: ' "$base/stdout"; }
  hold_until 30 ctrl+s saved || fail "$name: Ctrl+S said nothing: $(cat "$base/stdout" "$base/stderr")"
  quit_with 30 q || fail "$name: Q did not end the program"
  [ "$app_status" -eq 0 ] || fail "$name: exit status $app_status"

  [ "$(cat "$base/stdout")" = "halvex: screenshot saved: $home/Pictures/$(cd "$home/Pictures" && ls)" ] ||
    fail "$name: $(cat "$base/stdout")"
  compgen -G "$home/Pictures/Halvex_[0-9][0-9][0-9][0-9][0-9].png" >/dev/null ||
    fail "$name: no PNG in ~/Pictures: $(ls -A "$home/Pictures")"
  cmp -s "$home/.local/share/halvex/orvel_sp.txt" "$HALVEX_SOURCE_DIR/data/orvel_sp.txt" ||
    fail "$name: the lattice file is not in ~/.local/share/halvex"
  [ "$(cd "$prefix/bin" && ls -A)" = "$(printf 'halvex\nhalvex-replay')" ] ||
    fail "$name: files beside the installed program: $(ls -A "$prefix/bin")"
  echo "$name: lattice in ~/.local/share/halvex, $(cd "$home/Pictures" && ls) in ~/Pictures, nothing in bin"
}

if [ "$(id -u)" = 0 ]; then
  run_installed root
  # nobody, with the prefix and the home its own
  run_installed user setpriv --reuid=65534 --regid=65534 --clear-groups
else
  run_installed user
fi
