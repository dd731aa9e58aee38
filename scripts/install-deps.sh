#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Halvex
# need, with apt-get, skipping those already installed. Runs apt-get as root
# directly or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick python3
  clang libclang-rt-14-dev
  # The e2e tests among real desktops: a window manager and keyboard layouts,
  # the X server's resources (xrdb, for Xft.dpi), and a headless Wayland
  # compositor with its key and screenshot tools.
  openbox x11-xkb-utils x11-xserver-utils sway wtype grim
)
if [ "${1:-}" = "--all" ]; then
  # The Windows cross build and its checks under Wine.
  packages+=(g++-mingw-w64-x86-64 mingw-w64-tools wine64 wine)
  # Packaging and its checks: debhelper (dependencies computed from the
  # binaries), hardening-check (devscripts), lintian, the validators of the
  # desktop entry and the metadata, manual pages, zip, the dates in a zip
  # (strip-nondeterminism), the exe's resources (wrestool, icoutils).
  packages+=(dpkg-dev debhelper devscripts file lintian desktop-file-utils appstream man-db unzip
    icoutils strip-nondeterminism)
fi
if [ "${1:-}" = "--all" ] || [ "${1:-}" = "--web" ]; then
  # The browser build (emscripten; acorn for its JavaScript optimiser) and
  # its test in headless chromium through chromedriver.
  packages+=(emscripten node-acorn chromium chromium-driver python3-selenium)
  # The one-file page is played in Firefox too, in an X server.
  packages+=(firefox-esr)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
