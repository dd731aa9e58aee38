#!/usr/bin/env bash
# Builds the font blob tool for this machine in build-host and prints its path.
# The cross builds (Windows, the browser) need it: their own fontc could not
# run on the build machine while they build.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "-- host font tool (build-host)" >&2
cmake -S . -B build-host -DCMAKE_BUILD_TYPE=Release -DHALVEX_TESTS=OFF -DHALVEX_BENCH=OFF >/dev/null
cmake --build build-host -j"$(nproc)" --target fontc >&2
echo "$(pwd)/build-host/tools/fontc/fontc"
