#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Halvex
# need, with apt-get, skipping those already installed. Runs apt-get as root
# directly or through sudo.
# Usage: scripts/install-deps.sh [--play | --all | --web] [--list]
#   (none)  building, playing and the main test stage
#   --play  building and playing only (scripts/start.sh)
#   --all   also the Windows build, the packages and the browser build
#   --web   also the browser build
#   --list  prints the packages, one a line as "GROUP PACKAGE", and installs nothing
# After installing, scripts/check-tools.sh checks the groups' tools.
set -euo pipefail

choice='' list=''
for arg in "$@"; do
  case "$arg" in
  --list) list=1 ;;
  --play | --all | --web) choice=$arg ;;
  *)
    echo "usage: scripts/install-deps.sh [--play | --all | --web] [--list]" >&2
    exit 2
    ;;
  esac
done

packages=() groups=()
# add <group> <package>...
add() {
  local group=$1 p
  shift
  for p in "$@"; do packages+=("$p") groups+=("$group"); done
}

# Building the program and playing it: the compiler, SDL and GL, and
# ImageMagick, which turns Ctrl+S's screenshots into PNG files.
add play build-essential cmake pkg-config
add play libsdl2-dev libx11-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev
add play imagemagick
if [ "$choice" != --play ]; then
  # The tests: GoogleTest, Google Benchmark, Xvfb driven by xdotool, the
  # checking scripts' python3 and node (the page's own logic), clang for the
  # fuzz targets, tesseract with its English data for reading what the
  # program writes on the screen.
  add test googletest libgtest-dev libgmock-dev libbenchmark-dev
  add test xvfb xauth xdotool x11-utils python3 nodejs
  add test clang libclang-rt-14-dev
  add test tesseract-ocr tesseract-ocr-eng
  # The e2e tests among real desktops: a window manager and keyboard layouts,
  # the X server's resources (xrdb, for Xft.dpi), and a headless Wayland
  # compositor with its key and screenshot tools.
  add test openbox x11-xkb-utils x11-xserver-utils sway wtype grim
fi
if [ "$choice" = --all ]; then
  # The Windows cross build and its checks under Wine, the exe's resources
  # read by wrestool (icoutils).
  add windows g++-mingw-w64-x86-64 wine64 wine icoutils
  # Packaging and its checks: debhelper (dependencies computed from the
  # binaries), hardening-check (devscripts), lintian, the validators of the
  # desktop entry and the metadata, manual pages, zip, the dates in a zip
  # (strip-nondeterminism), pgrep (procps) for the processes of the .deb's
  # test user.
  add package dpkg-dev debhelper devscripts file lintian desktop-file-utils appstream man-db unzip
  add package strip-nondeterminism procps
fi
if [ "$choice" = --all ] || [ "$choice" = --web ]; then
  # The browser build (emscripten; acorn for its JavaScript optimiser) and
  # its test in headless chromium through chromedriver (node itself comes
  # with the test group).
  add web emscripten node-acorn chromium chromium-driver python3-selenium
  # The linter of the site's and the backend's JavaScript, with the modules
  # its default formatter loads (Debian lists them only as Recommends).
  add web eslint node-chalk node-strip-ansi node-text-table node-js-yaml
  # The one-file page is played in Firefox too, in an X server.
  add web firefox-esr
fi

if [ -n "$list" ]; then
  for i in "${!packages[@]}"; do echo "${groups[i]} ${packages[i]}"; done
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Each tool of these groups starts and does its first job; a package that is
# missing, or that apt installed without what the tool needs, fails here.
# shellcheck disable=SC2086 # no option, or one
exec "$(dirname "$0")/check-tools.sh" $choice
