#!/usr/bin/env bash
# Installs what building and playing need and is missing, builds Halvex and
# starts it. The test toolchain is left to scripts/test.sh, which installs it.
# Its own build folder, without the tests, so the tests' build stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVEX_TESTS=OFF -DHALVEX_BENCH=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target halvex
exec build-play/app/halvex "$@"
