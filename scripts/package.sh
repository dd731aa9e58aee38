#!/usr/bin/env bash
# Makes the packages:
#  - build-package/halvex_<version>_amd64.deb: a Release build installed under
#    /usr, the programs in /usr/games as Debian keeps games, packed by CPack;
#  - build-win32/halvex-<version>-win64.zip: the Windows build
#    (scripts/build-windows.sh) with the README and licences, packed by CPack.
# Usage: scripts/package.sh [deb] [zip]   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(deb zip)

for kind in "${kinds[@]}"; do
  case "$kind" in
  deb)
    echo "-- .deb (build-package)"
    cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DHALVEX_WERROR=ON \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
    cmake --build build-package -j"$jobs"
    (cd build-package && cpack -G DEB >/dev/null)
    ls build-package/halvex_*_amd64.deb
    ;;
  zip)
    echo "-- Windows zip (build-win32)"
    scripts/build-windows.sh
    (cd build-win32 && cpack -G ZIP >/dev/null)
    ls build-win32/halvex-*-win64.zip
    ;;
  *)
    echo "usage: scripts/package.sh [deb] [zip]" >&2
    exit 2
    ;;
  esac
done
