#!/usr/bin/env bash
# cmake --install into a prefix chosen only when installing (as the README's
# --prefix ~/.local), here with a blank and a dollar sign in it: the desktop
# entry's Exec is the installed program's full path under that prefix, quoted
# and escaped as the Desktop Entry Specification asks, and that program runs
# with a PATH that lacks the prefix's bin, as a menu started from such a
# session would.
# Usage: install.sh <build folder>
set -euo pipefail
build=$1
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
prefix="$work/home \$user/.local"
cmake --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 || fail "cmake --install: $(cat "$work/install.out")"
entry="$prefix/share/applications/org.halvex.Halvex.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
quoted="\"$work/home \\\\\$user/.local/bin/halvex\""
[ "$exec_line" = "$quoted" ] || fail "Exec=$exec_line, not $quoted"
program="$prefix/bin/halvex"
out=$(env -i PATH=/usr/bin:/bin "$program" --version) || fail "$program --version failed"
[[ "$out" == "halvex "* ]] || fail "$program --version: $out"
echo "Exec=$exec_line runs"
