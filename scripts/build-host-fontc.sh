#!/usr/bin/env bash
# Builds the font blob tool for this machine in build-host (the host preset)
# and prints its path. A cross build (Windows, the browser) needs one: its own
# fontc could not run on the build machine while it builds. Each builds its
# own unless given this one as HALVEX_HOST_FONTC, as scripts/package.sh does
# for the two builds it compares.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "-- host font tool (build-host)" >&2
cmake --preset host >/dev/null
cmake --build --preset host -j"${HALVEX_JOBS:-$(nproc)}" >&2
echo "$(pwd)/build-host/tools/fontc/fontc"
