#!/usr/bin/env bash
# Builds Halvex for the browser with Debian's emscripten, into build-web:
#  1. the font blob tool for this machine, in build-host (it runs during the
#     build, so it cannot be the WebAssembly one);
#  2. halvex.js and halvex.wasm in build-web, with our page (web/: halvex.html,
#     its style sheet and script, the web app manifest, the service worker)
#     and the icons beside them: the whole site;
#  3. build-web/halvex-standalone.html: all of it in one file, which plays
#     opened from a file with no server.
# Needs: emscripten, node-acorn (scripts/install-deps.sh --web).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
out="$root/build-web"
# Debian's node does not search Debian's module folder, where acorn (needed by
# the JavaScript optimiser) lives.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

fontc=$(scripts/build-host-fontc.sh)

echo "-- browser build (build-web)"
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DHALVEX_WERROR=ON -DHALVEX_TESTS=OFF -DHALVEX_BENCH=OFF \
  -DHALVEX_HOST_FONTC="$fontc" -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$out" >/dev/null
cmake --build "$out/cmake" -j"$jobs" --target halvex
cp web/halvex.html web/halvex.css web/halvex-page.js web/halvex-sw.js web/halvex.webmanifest "$out"/
mkdir -p "$out/icons"
cp packaging/icons/halvex-{48,128,192,256,512}.png "$out/icons"/
python3 scripts/web-standalone.py "$out" "$out/halvex-standalone.html"
ls -l "$out"/halvex*.* "$out"/icons
