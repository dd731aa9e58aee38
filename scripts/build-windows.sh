#!/usr/bin/env bash
# Cross-builds Halvex for 64-bit Windows with mingw-w64, into build-win32:
#  1. GoogleTest for Windows from Debian's source package (/usr/src/googletest,
#     package googletest), installed into build-win32/googletest;
#  2. halvex.exe and the unit and backend tests (the windows preset), whose
#     ctest runs them under Wine in the prefix build-win32/wineprefix (with
#     Wine's display-less driver); the font blob tool for this machine, in
#     build-win32/host (it runs during the build, so it cannot be the
#     Windows one).
# halvex.exe is linked statically and runs on its own from any folder.
# Needs: g++-mingw-w64-x86-64, wine64, googletest (scripts/install-deps.sh --all).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${HALVEX_JOBS:-$(nproc)}
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
win="$root/build-win32"
gtest_src=/usr/src/googletest
# Where the windows preset looks for it.
gtest_prefix="$win/googletest"

if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  echo "-- GoogleTest for Windows from $gtest_src"
  cmake -S "$gtest_src" -B "$win/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$win/googletest-build" -j"$jobs" --target install >/dev/null
fi

# The Wine prefix the tests run in (see the toolchain file), made once.
if [ ! -f "$win/wineprefix/system.reg" ]; then
  echo "-- Wine prefix for the tests (build-win32/wineprefix)"
  WINEPREFIX="$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$win/wineprefix" wineserver -w
fi
# Wine's display-less driver: the backend's window tests make a real window
# and send it messages, with no X server.
if ! grep -q '^"Graphics"="null"' "$win/wineprefix/user.reg"; then
  WINEPREFIX="$win/wineprefix" WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  WINEPREFIX="$win/wineprefix" wineserver -w
fi

echo "-- Windows build (build-win32)"
# The same build type as the Linux build, so both compile the same code the same way.
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"

exe="$win/app/halvex.exe"
echo "-- DLLs halvex.exe needs:"
x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: /   /p'
