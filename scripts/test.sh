#!/usr/bin/env bash
# Builds Halvex and runs the whole test suite: unit, render (real OpenGL under
# SDL's offscreen driver), end-to-end (the real program in Xvfb, driven by
# xdotool), the same unit and render tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a fixed time, and the
# Windows build with its checks under Wine, the packages (a Release build with
# clang; the .deb and the Windows zip each built twice and compared byte for
# byte; the .deb linted, its hardening read, installed, used as an ordinary
# user and removed; the zip unpacked read-only and run under Wine), and the
# browser build played in headless chromium.
# Stages can be picked:
#   scripts/test.sh [main] [sanitize] [fuzz] [windows] [package] [web]
# Each build is one of CMakePresets.json's. HALVEX_JOBS sets how many compilers
# and tests run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${HALVEX_JOBS:-$(nproc)}
export HALVEX_JOBS=$jobs
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(main sanitize fuzz windows package web)
want() { local s; for s in "${stages[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

if want windows || want package; then scripts/install-deps.sh --all; else scripts/install-deps.sh; fi
if want web && ! want windows && ! want package; then scripts/install-deps.sh --web; fi

if want main; then
  echo "== build and test"
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$jobs"
  ctest --preset default -j"$jobs"
  echo "== the null backend, headless"
  cmake --preset null >/dev/null
  # The program and its backend's own test; the suite itself ran in the build above.
  cmake --build --preset null -j"$jobs"
  build-null/tests/backend_null_test
  # No display: the version is answered, and a run ends at once, quietly.
  [ "$(build-null/app/halvex --version | head -n 1)" = "halvex $(sed -n 's/^project(halvex VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)" ]
  rm -rf build-null/run && mkdir build-null/run
  null_said=$(cd build-null/run && timeout 30 "$root/build-null/app/halvex" 2>&1)
  [ -z "$null_said$(ls -A build-null/run)" ] || { echo "FAIL: the null backend's run: $null_said $(ls -A build-null/run)" >&2; exit 1; }
fi

if want sanitize; then
  echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j"$jobs"
  ctest --preset sanitize -j"$jobs"
fi

if want fuzz; then
  echo "== fuzz targets"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$jobs" --target $(cd tests/fuzz && ls *_fuzz.cpp | sed 's/^/fuzz_/; s/\.cpp$//')
  for src in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    corpus="tests/fuzz/corpus/${name%_fuzz}"
    work=$(mktemp -d)
    cp -r "$corpus"/. "$work"/ 2>/dev/null || true
    echo "-- $name"
    build-fuzz/tests/fuzz_"$name" -max_total_time="${HALVEX_FUZZ_SECONDS:-20}" -print_final_stats=1 "$work" 2>&1 | tail -n 3
    rm -rf "$work"
  done
fi

if want windows; then
  echo "== Windows build, checked under Wine"
  scripts/build-windows.sh
  ctest --preset windows -j"$jobs"
  bash tests/wine/wine_e2e.sh "$root/build-win32/app/halvex.exe"
  bash tests/wine/resources.sh build-win32
  bash tests/wine/wine_scale.sh "$root/build-win32/app/halvex.exe"
fi
if want package; then
  echo "== packages"
  # Release once with each compiler, so an optimiser's warnings cannot come
  # back: GCC's is the .deb's own build (its log is read for warnings below),
  # clang's is built here. (The other build types with both compilers are not
  # built in CI, to keep it short.)
  cmake --preset clang-release >/dev/null
  cmake --build --preset clang-release -j"$jobs"
  # Each package built twice, from two copies at different paths, and
  # compared byte for byte; built from the unpacked source tarball, a tree
  # without git as a release download is.
  scripts/package.sh source
  exported=$(mktemp -d)
  tar -xzf build-package/halvex-*.tar.gz -C "$exported"
  (cd "$exported"/halvex-* && scripts/package.sh deb zip)
  cp "$exported"/halvex-*/build-package/halvex[-_]* build-package/
  rm -rf "$exported"
  # The .deb's build keeps warnings as warnings; here they still fail.
  ! grep -E '\.(cpp|h):[0-9]+:[0-9]+: warning:' build-package/halvex-*.build.log || { echo "FAIL: warnings in the .deb's build" >&2; exit 1; }
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  "${as_root[@]}" bash tests/package/deb_e2e.sh build-package/halvex_*_amd64.deb
  "${as_root[@]}" bash tests/package/zip_wine.sh build-package/halvex-*-win64.zip
fi
if want web; then
  echo "== browser build, played in headless chromium"
  # The build, then its tests side by side (tests/web/tests.cmake): the
  # JavaScript linted, the GL layer in node, the browser scripts.
  scripts/build-web.sh
  ctest --preset web -j"$jobs"
fi
echo "all stages passed: ${stages[*]}"
