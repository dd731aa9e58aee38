#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own (Xvfb at the size
# given), which ends with it; its status is the command's.
# Called as: in_x_server.sh <WxH> <command...>
set -euo pipefail
source "$(dirname "$0")/../x_server.sh"
begin_x_session
size=$1
shift
use_x_server "$size"
"$@"
