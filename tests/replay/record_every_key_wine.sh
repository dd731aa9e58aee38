#!/usr/bin/env bash
# record_every_key.sh for the Windows build: halvex-replay.exe under Wine, in
# a private virtual X server (the Win32 backend has no display-less driver)
# and a private Wine prefix, both stopped at exit.
#   tests/replay/record_every_key_wine.sh halvex-replay.exe OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../x_server.sh
source "$here/../x_server.sh"
begin_x_session
use_x_server 1920x1080
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$work/prefix"
trap 'wineserver -k 2>/dev/null || true; end_x_session' EXIT
wineboot -i >/dev/null 2>&1
wineserver -w
"$here/record_every_key.sh" "$1" "$2"
