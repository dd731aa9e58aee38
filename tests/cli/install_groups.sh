#!/usr/bin/env bash
# The install groups hold what each stage's commands need: scripts/install-deps.sh
# --list, for each option, names each package below in the group below, and
# so does every option that installs more (--play, then no option, then
# --web, then --all); each option installs exactly its groups; and every
# package installed has a check of its tool in scripts/check-tools.sh, in
# the same group.
# Usage: install_groups.sh <source dir>
set -euo pipefail
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
src=$(cd "${1:?usage: install_groups.sh <source dir>}" && pwd)
cd "$src"

# The options, each installing all that the one before it does, and its groups.
options=(--play - --web --all)
declare -A groups_of=([--play]="play" [-]="play test" [--web]="play test web"
  [--all]="play test windows package web")

# option group packages... : what needs them
needs=(
  "--play play build-essential cmake pkg-config : the build's compiler, CMake and pkg-config"
  "--play play libsdl2-dev libx11-dev libgl1-mesa-dev libglu1-mesa-dev : the SDL backend's SDL2, Xlib and OpenGL"
  "--play play libgl1-mesa-dri : OpenGL drawn in software with no GPU (the render tests, Xvfb)"
  "--play play imagemagick : the converter scripts/start.sh's program turns Ctrl+S's screenshots into PNG with"
  "- test googletest libgtest-dev libgmock-dev libbenchmark-dev : the unit and render tests, the benchmarks"
  "- test xvfb xauth xdotool x11-utils x11-xkb-utils x11-xserver-utils openbox : the e2e tests in X"
  "- test sway wtype grim : the e2e test under Wayland"
  "- test python3 tesseract-ocr tesseract-ocr-eng : the checking scripts and the text read off the screen"
  "- test clang libclang-rt-14-dev : the fuzz stage"
  "- test nodejs : the page's own logic tested in node, and the GL layer's test"
  "--web web emscripten node-acorn : scripts/build-web.sh"
  "--web web eslint node-chalk node-strip-ansi node-text-table node-js-yaml : the lint of the JavaScript"
  "--web web chromium chromium-driver python3-selenium firefox-esr : the page played in the browsers"
  "--all windows g++-mingw-w64-x86-64 wine wine64 icoutils : scripts/build-windows.sh and the checks under Wine"
  "--all package dpkg-dev debhelper devscripts lintian file desktop-file-utils appstream man-db : the .deb"
  "--all package unzip strip-nondeterminism procps : the zip and the tests of both packages"
)

declare -A listed
for option in "${options[@]}"; do
  arg=$option
  [ "$arg" = - ] && arg=
  # shellcheck disable=SC2086 # no option, or one
  listed[$option]=$(scripts/install-deps.sh $arg --list) || fail "install-deps.sh $arg --list failed"
  have=$(awk '!seen[$1]++ {print $1}' <<<"${listed[$option]}" | sort | xargs)
  want=$(tr ' ' '\n' <<<"${groups_of[$option]}" | sort | xargs)
  [ "$have" = "$want" ] || fail "install-deps.sh ${arg:-(no option)} installs the groups '$have', not '$want'"
done

for row in "${needs[@]}"; do
  read -r option group packages <<<"${row%% : *}"
  what=${row#* : }
  from=0
  for ((i = 0; i < ${#options[@]}; i++)); do [ "${options[i]}" = "$option" ] && from=$i; done
  for ((i = from; i < ${#options[@]}; i++)); do
    o=${options[i]}
    for p in $packages; do
      grep -qx "$group $p" <<<"${listed[$o]}" ||
        fail "install-deps.sh $([ "$o" = - ] && echo '(no option)' || echo "$o") has no $p in the $group group ($what)"
    done
  done
done

checked=$(scripts/check-tools.sh --all --list) || fail "check-tools.sh --all --list failed"
unchecked=$(comm -23 <(sort -u <<<"${listed[--all]}") <(sort -u <<<"$checked"))
[ -z "$unchecked" ] || fail "packages installed with no check of their tool in check-tools.sh: $(echo $unchecked)"
echo "install-deps.sh: ${#needs[@]} needs in their groups for every option, every package checked"
