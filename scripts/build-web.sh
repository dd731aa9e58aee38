#!/usr/bin/env bash
# Builds Halvex for the browser with Debian's emscripten, into build-web:
#  1. the font blob tool for this machine, in build-host (it runs during the
#     build, so it cannot be the WebAssembly one);
#  2. halvex.js and halvex.wasm in build-web, with our page (web/: halvex.html
#     with the About panel's text from docs/physics.md, its style sheet and
#     script, the web app manifest, the service worker) and the icons beside
#     them: the whole site, as web/halvex-site.json lists it;
#  3. build-web/halvex-standalone.html: all of it in one file, which plays
#     opened from a file with no server.
# Needs: emscripten, node-acorn, imagemagick (scripts/install-deps.sh --web).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
out="$root/build-web"
# Debian's node does not search Debian's module folder, where acorn (needed by
# the JavaScript optimiser) lives.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

fontc=$(scripts/build-host-fontc.sh)

echo "-- browser build (build-web)"
emcmake cmake -S . -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release -DHALVEX_WERROR=ON -DHALVEX_TESTS=OFF -DHALVEX_BENCH=OFF \
  -DHALVEX_HOST_FONTC="$fontc" -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$out" >/dev/null
cmake --build "$out/cmake" -j"$jobs" --target halvex
about=docs/physics.md
[ -f "$about" ] || { echo "-- no $about: the page has no About panel"; about=; }
python3 scripts/web-site.py "$out" ${about:+"$about"}
python3 scripts/web-standalone.py "$out" "$out/halvex-standalone.html"
ls -l "$out"/halvex*.* "$out"/icons
