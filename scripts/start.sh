#!/usr/bin/env bash
# Installs what building and playing need and is missing, builds Halvex and
# starts it. The test toolchain is left to scripts/test.sh, which installs it.
# Its own build folder (the play preset), without the tests, so the tests'
# build stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --play
cmake --preset play >/dev/null
cmake --build --preset play -j"${HALVEX_JOBS:-$(nproc)}"
exec build-play/app/halvex "$@"
