#!/usr/bin/env bash
# Builds Halvex for the browser with Debian's emscripten (the web preset), into
# build-web:
#  - halvex.js and halvex.wasm, with our page (web/: halvex.html with the
#    About panel's text from docs/physics.md, its style sheet and script, the
#    web app manifest, the service worker) and the icons beside them: the
#    whole site, as web/halvex-site.json lists it;
#  - build-web/halvex-standalone.html: all of it in one file, which plays
#    opened from a file with no server;
#  - the font blob tool for this machine, in build-web/cmake/host (it runs
#    during the build, so it cannot be the WebAssembly one), and the tests'
#    own programs (ctest --preset web runs the tests).
# Needs: emscripten, node-acorn, imagemagick (scripts/install-deps.sh --web).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${HALVEX_JOBS:-$(nproc)}

echo "-- browser build (build-web)"
cmake --preset web >/dev/null
cmake --build --preset web -j"$jobs"
ls -l build-web/halvex*.* build-web/icons
