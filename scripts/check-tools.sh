#!/usr/bin/env bash
# Checks that every tool of the install groups starts and does its first job
# (the compiler builds against SDL2, ESLint lints with its default formatter,
# emcc compiles, Wine runs a program, ...), so that a missing package, or a
# Recommends that a tool needs and apt left out, shows at install time with
# the package's name. scripts/install-deps.sh runs it after installing; it
# can also be run alone. Quiet when every check passes; otherwise one line a
# failed check, "check-tools: FAIL <package>: <what> (<what it said>)", and
# status 1.
# Usage: scripts/check-tools.sh [--play | --all | --web] [--list]
#   the option picks the groups as scripts/install-deps.sh's does;
#   --list  prints the package each check is for, one a line as
#           "GROUP PACKAGE", and checks nothing
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$(pwd)

choice="" list=""
for arg in "$@"; do
  case "$arg" in
  --list) list=1 ;;
  --play | --all | --web) choice=$arg ;;
  *)
    echo "usage: scripts/check-tools.sh [--play | --all | --web] [--list]" >&2
    exit 2
    ;;
  esac
done
# shellcheck disable=SC2086 # no option, or one
groups=$(scripts/install-deps.sh $choice --list | awk '!seen[$1]++ {print $1}')

# Xvfb on a display it picks itself, and wait_until (tests/x_server.sh).
# shellcheck source=../tests/x_server.sh
source tests/x_server.sh
# Each group is checked in a process of its own, all at once, in its own
# scratch folder $work; the servers and programs its checks start are ended
# by id when it ends.
pids=()
work=
end_group() {
  local p
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  stop_x_servers
  rm -rf "$work"
}

failed=0
# check <group> <package> <what> <command...>: runs the command, its output
# kept in $work/said; on failure reports the package. Status: the command's.
# With --list, prints the group and the package instead.
check() {
  local group=$1 package=$2 what=$3
  shift 3
  if [ -n "$list" ]; then
    local p
    for p in $package; do echo "$group $p"; done
    return 0
  fi
  if "$@" >"$work/said" 2>&1 </dev/null; then return 0; fi
  failed=1
  echo "check-tools: FAIL $package: $what ($(grep -v '^\s*$' "$work/said" | tail -n 2 | tr '\n' ' ' | cut -c1-300))" >&2
  return 1
}
# put <name> <text>: writes the text into $work/<name>.
put() { [ -n "$list" ] || printf '%s\n' "$2" >"$work/$1"; }
# says <text> <command...>: the command succeeds and prints the text (a
# regular expression, grep -E) among its output.
says() {
  local text=$1
  shift
  "$@" >"$work/says" 2>&1
  local status=$?
  cat "$work/says"
  [ "$status" -eq 0 ] && grep -qE "$text" "$work/says"
}

# ---- play: building the program and playing it ------------------------------
play_program='#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <X11/Xlib.h>
#include <cstdio>
int main() {
  // An OpenGL context under SDL'"'"'s offscreen driver, as the render tests draw.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) { std::printf("SDL_Init: %s\n", SDL_GetError()); return 1; }
  SDL_Window* w = SDL_CreateWindow("check", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w || !SDL_GL_CreateContext(w)) { std::printf("GL context: %s\n", SDL_GetError()); return 1; }
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  std::printf("renderer %s, pixel %d %d %s\n", (const char*)glGetString(GL_RENDERER), pixel[0], pixel[1],
              (const char*)gluErrorString(GL_NO_ERROR));
  // Xlib linked too: the program reads the X resources through it.
  if (Display* display = XOpenDisplay(nullptr)) XCloseDisplay(display);
  SDL_Quit();
  return pixel[0] == 255 && pixel[1] == 0 ? 0 : 1;
}'
play_cmake='cmake_minimum_required(VERSION 3.25)
project(check LANGUAGES CXX)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(X11 REQUIRED)'

build_play_program() {
  # shellcheck disable=SC2046 # pkg-config's flags, split
  g++ -o "$work/play" "$work/play.cpp" $(pkg-config --cflags --libs sdl2 gl glu x11)
}
convert_picture() {
  convert -size 4x3 xc:'#FF0000' "bmp3:$work/picture.bmp" &&
    convert "$work/picture.bmp" -define png:exclude-chunks=date,time "$work/picture.png" &&
    says '^4x3 #FF0000' identify -format '%wx%h #%[hex:p{0,0}]' "$work/picture.png"
}

check_play() {
  local g=play m
  check $g build-essential "g++ builds and runs a one-line program" \
    bash -c 'echo "int main() { return 0; }" | g++ -x c++ -o "$0/one" - && "$0/one"' "$work"
  check $g pkg-config "pkg-config answers" pkg-config --version || return 0
  for m in sdl2:libsdl2-dev gl:libgl1-mesa-dev glu:libglu1-mesa-dev x11:libx11-dev; do
    check $g "${m#*:}" "pkg-config finds ${m%%:*}" pkg-config --exists --print-errors "${m%%:*}"
  done
  put play.cpp "$play_program"
  check $g libsdl2-dev "the C++ compiler builds against SDL2, GL, GLU and X11 (pkg-config)" build_play_program &&
    check $g libgl1-mesa-dri "an OpenGL context under SDL's offscreen driver draws" \
      env SDL_VIDEODRIVER=offscreen "$work/play"
  [ -n "$list" ] || mkdir -p "$work/cmake"
  put cmake/CMakeLists.txt "$play_cmake"
  check $g cmake "configures a project that finds SDL2, OpenGL and X11" \
    cmake -S "$work/cmake" -B "$work/cmake/build"
  check $g imagemagick "converts a BMP into a PNG" convert_picture
}

# ---- test: the main stage's tests, the sanitizers, the fuzz targets ---------
gtest_program='#include <gmock/gmock.h>
#include <gtest/gtest.h>
TEST(Check, Runs) { EXPECT_THAT(1 + 1, ::testing::Eq(2)); }'
bench_program='#include <benchmark/benchmark.h>
static void check(benchmark::State& state) { for (auto _ : state) benchmark::DoNotOptimize(state.iterations()); }
BENCHMARK(check);'
fuzz_program='#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return size > 0 && data[0] == 0 ? 0 : 0; }'
sanitized_program='#include <vector>
int main() { std::vector<int> v(4); return v[3]; }'

x_display=
start_xvfb() { start_x_server x_display 320x240; }
on_x() { DISPLAY=$x_display "$@"; }
openbox_runs() {
  DISPLAY=$x_display openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  disown
  wait_until 20 eval 'DISPLAY=$x_display xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { cat "$work/openbox.log"; return 1; }
}
xrdb_merges() { echo 'Xft.dpi: 144' | on_x xrdb -merge && on_x xrdb -query | grep -qE '^Xft.dpi:\s*144$'; }
layout_changes() { on_x setxkbmap ru && on_x setxkbmap -query | grep -qE '^layout:\s*ru$' && on_x setxkbmap us; }
screenshot() { on_x import -window root "$work/root.png" && says '^320x240$' identify -format '%wx%h' "$work/root.png"; }

# A headless sway, as an unprivileged user when run as root (sway refuses
# root), with a virtual keyboard from wtype and a screenshot from grim.
wayland_user=()
as_wayland_user() {
  "${wayland_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/wayland" XDG_RUNTIME_DIR="$work/wayland" \
    WAYLAND_DISPLAY=wayland-1 "$@"
}
sway_runs() {
  mkdir -m 700 "$work/wayland"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work/wayland"
    wayland_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  : >"$work/sway.conf"
  chmod 644 "$work/sway.conf"
  # Not through as_wayland_user: $! is then sway's own pid (setpriv and env exec).
  "${wayland_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/wayland" XDG_RUNTIME_DIR="$work/wayland" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  pids+=($!)
  disown
  wait_until 20 test -S "$work/wayland/wayland-1" || { cat "$work/sway.log"; return 1; }
}
grim_shoots() { as_wayland_user grim -t ppm "$work/wayland/shot.ppm" && [ "$(head -c 2 "$work/wayland/shot.ppm")" = P6 ]; }

check_test() {
  local g=test
  check $g nodejs "node runs a script" says '^2$' node -e 'console.log(1 + 1)'
  check $g googletest "GoogleTest's source for the Windows build" test -f /usr/src/googletest/CMakeLists.txt
  put gtest.cpp "$gtest_program"
  check $g "libgtest-dev libgmock-dev" "a GoogleTest test with a GoogleMock matcher builds and passes" \
    bash -c 'g++ -o "$0/gtest" "$0/gtest.cpp" -lgmock -lgtest_main -lgtest -pthread && "$0/gtest"' "$work"
  put bench.cpp "$bench_program"
  check $g libbenchmark-dev "a Google Benchmark builds and lists its benchmark" \
    bash -c 'g++ -o "$0/bench" "$0/bench.cpp" -lbenchmark_main -lbenchmark -pthread &&
      "$0/bench" --benchmark_list_tests | grep -qx check' "$work"
  put sanitized.cpp "$sanitized_program"
  check $g build-essential "g++ builds and runs with AddressSanitizer and UndefinedBehaviorSanitizer" \
    bash -c 'g++ -fsanitize=address,undefined -o "$0/sanitized" "$0/sanitized.cpp" && "$0/sanitized"' "$work"
  put fuzz.cpp "$fuzz_program"
  check $g clang "clang++ compiles" clang++ -c -o "$work/fuzz.o" "$work/fuzz.cpp" &&
    check $g libclang-rt-14-dev "clang++ -fsanitize=fuzzer links a fuzz target, which runs" \
      bash -c 'clang++ -fsanitize=fuzzer,address,undefined -o "$0/fuzz" "$0/fuzz.cpp" && "$0/fuzz" -runs=10' "$work"
  check $g python3 "python3 runs, with ctypes" /usr/bin/python3 -c 'import ctypes, json, http.server; ctypes.CDLL("libc.so.6")'

  check $g xvfb "Xvfb starts" start_xvfb || return 0
  # (xvfb-run needs xauth; its own pick of a display number would race other servers.)
  check $g xauth "xauth keeps a cookie for xvfb-run" \
    says 'unix:7 +MIT-MAGIC-COOKIE-1 +[0-9a-f]{32}' bash -c 'xauth -f "$0/auth" add :7 . "$(mcookie)" && xauth -f "$0/auth" list' "$work"
  check $g xdotool "xdotool reads the screen's size" says '^320 240$' on_x xdotool getdisplaygeometry
  check $g x11-utils "xdpyinfo reads the server" says 'dimensions: +320x240 ' on_x xdpyinfo
  check $g x11-xkb-utils "setxkbmap sets another keyboard layout" layout_changes
  check $g x11-xserver-utils "xrdb sets Xft.dpi (through cpp)" xrdb_merges
  check $g imagemagick "import takes a screenshot of the X server" screenshot
  check $g openbox "openbox starts as the window manager" openbox_runs
  check $g sway "sway starts a headless compositor" sway_runs &&
    {
      check $g wtype "wtype types into the compositor" as_wayland_user wtype -k F24
      check $g grim "grim takes a screenshot of the compositor" grim_shoots
    }
  check $g tesseract-ocr "tesseract starts" says '^tesseract [0-9]' tesseract --version &&
    check $g tesseract-ocr-eng "tesseract reads a picture with the English data" \
      bash -c 'convert -size 64x32 xc:white "$0/blank.png" && tesseract "$0/blank.png" - -l eng' "$work"
}

# ---- windows: the cross build and its checks under Wine ---------------------
exe_program='#include <cstdio>
int main() { std::puts("halvex check"); return 0; }'
exe_resources='1 VERSIONINFO
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "ProductVersion", "1.0"
    END
  END
END'

build_exe() {
  x86_64-w64-mingw32-windres "$work/exe.rc" -O coff -o "$work/exe_rc.o" &&
    x86_64-w64-mingw32-g++-posix -static -o "$work/check.exe" "$work/exe.cpp" "$work/exe_rc.o"
}
wine_runs() {
  local status=0
  WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    says '^halvex check' wine "$work/check.exe" || status=1
  WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null
  return "$status"
}

check_windows() {
  local g=windows
  put exe.cpp "$exe_program"
  put exe.rc "$exe_resources"
  check $g g++-mingw-w64-x86-64 "the mingw-w64 compiler builds a static exe with a version resource" build_exe ||
    return 0
  check $g icoutils "wrestool finds the exe's version resource" says 'type=16' wrestool -l "$work/check.exe"
  check $g "wine wine64" "Wine runs the exe" wine_runs
}

# ---- package: the .deb and the zip, and their checks ------------------------
deb_changelog='halvex-check (1.0) unstable; urgency=medium

  * A package for the tools'"'"' check.

 -- The Halvex developers <maintainers@halvex.org>  Thu, 01 Jan 2026 00:00:00 +0000'
deb_control='Source: halvex-check
Section: misc
Priority: optional
Maintainer: The Halvex developers <maintainers@halvex.org>
Build-Depends: debhelper-compat (= 13)
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: halvex-check
Architecture: all
Depends: ${misc:Depends}
Description: package for the check of the packaging tools
 Nothing but its documentation.'
deb_copyright='Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2026 The Halvex developers
License: MIT'
deb_rules='#!/usr/bin/make -f
%:
	dh $@'
desktop_entry='[Desktop Entry]
Type=Application
Name=Check
Exec=check
Categories=Game;'
metainfo='<?xml version="1.0" encoding="UTF-8"?>
<component type="desktop-application">
  <id>org.halvex.Check</id>
  <metadata_license>CC0-1.0</metadata_license>
  <project_license>MIT</project_license>
  <name>Check</name>
  <summary>A component for the check of the validator</summary>
  <description><p>Nothing but a description, long enough to be one.</p></description>
  <launchable type="desktop-id">org.halvex.Check.desktop</launchable>
</component>'
man_page='.TH CHECK 1
.SH NAME
check \- the manual page of the check'

build_deb() {
  mkdir -p "$work/deb/halvex-check/debian/source"
  local d="$work/deb/halvex-check/debian"
  printf '%s\n' "$deb_changelog" >"$d/changelog"
  printf '%s\n' "$deb_control" >"$d/control"
  printf '%s\n' "$deb_copyright" >"$d/copyright"
  printf '%s\n' "$deb_rules" >"$d/rules"
  chmod 755 "$d/rules"
  echo '3.0 (native)' >"$d/source/format"
  (cd "$work/deb/halvex-check" && dpkg-buildpackage -b -us -uc)
}
zip_clean() {
  (cd "$work" && cmake -E tar cf check.zip --format=zip said) &&
    strip-nondeterminism --type zip --timestamp 0 "$work/check.zip"
}
pgrep_finds() {
  sleep 60 &
  pids+=($!)
  disown
  says "^$!\$" pgrep -x -P "$BASHPID" sleep
}

check_package() {
  local g=package
  check $g dpkg-dev "dpkg-parsechangelog reads the changelog" says '^[0-9]' dpkg-parsechangelog -l debian/changelog -SVersion
  check $g debhelper "dpkg-buildpackage builds a package with dh" build_deb &&
    check $g lintian "lintian checks the package (and sees it empty)" \
      says 'W: halvex-check: empty-binary-package' lintian "$work/deb/halvex-check_1.0_all.deb"
  check $g devscripts "hardening-check reads a program" says 'Position Independent Executable: yes' \
    bash -c 'hardening-check /bin/true; true'
  check $g file "file tells an ELF program" says ELF file -b /bin/true
  put check.desktop "$desktop_entry"
  check $g desktop-file-utils "desktop-file-validate checks a desktop entry" desktop-file-validate "$work/check.desktop"
  put org.halvex.Check.metainfo.xml "$metainfo"
  check $g appstream "appstreamcli validates metadata" \
    appstreamcli validate --no-net --explain "$work/org.halvex.Check.metainfo.xml"
  put check.1 "$man_page"
  check $g man-db "man formats a manual page" says 'the manual page of the check' env MANWIDTH=80 man -l "$work/check.1"
  check $g strip-nondeterminism "strip-nondeterminism normalises a zip" zip_clean &&
    check $g unzip "unzip lists a zip" says '^said$' unzip -Z1 "$work/check.zip"
  check $g procps "pgrep finds a process" pgrep_finds
}

# ---- web: the browser build and its tests -----------------------------------
eslint_config='root: true
parserOptions:
  ecmaVersion: 2020
rules:
  no-unused-vars: error'

# ESLint's default formatter, and its YAML configuration, load modules that
# Debian's eslint only recommends: name the package of the one missing.
eslint_lints() {
  local status=0
  (cd "$work" && NODE_PATH=/usr/share/nodejs eslint --no-eslintrc -c eslint.yml lint.js) >"$work/eslint.out" 2>&1 ||
    status=$?
  cat "$work/eslint.out"
  local module
  module=$(sed -n "s/.*Cannot find module '\([^'/]*\).*/\1/p" "$work/eslint.out" | head -n 1)
  [ -z "$module" ] || { echo "node-$module is missing"; return 1; }
  # Status 1: it found the unused variable and the formatter said so.
  [ "$status" -eq 1 ] && grep -q "'unused' is assigned a value but never used" "$work/eslint.out"
}
emcc_builds() {
  (cd "$work" && NODE_PATH=/usr/share/nodejs emcc -O2 -sENVIRONMENT=node -sSINGLE_FILE=1 -o hello.js hello.c) && says '^halvex check$' node "$work/hello.js"
}
chromium_flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
  --disable-component-update --disable-sync)
chromium_renders() {
  local flags=("${chromium_flags[@]}" --user-data-dir="$work/chromium")
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  says 'Chromium [0-9]' chromium --version &&
    says '<p>halvex check</p>' chromium "${flags[@]}" --dump-dom 'data:text/html,<p>halvex check</p>'
}
# The browser tests' own session (tests/web/web_session.py): chromium through
# chromedriver with WebGL, in Debian's python3, where python3-selenium is.
selenium_drives() {
  /usr/bin/python3 - "$root/tests/web" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import web_session
with web_session.browser(width=64, height=64) as (driver, _):
    driver.get("data:text/html,<canvas id=c></canvas>")
    gl = driver.execute_script("return !!document.getElementById('c').getContext('webgl')")
    assert gl, "no WebGL context"
PY
}
firefox_shoots() {
  HOME="$work" firefox-esr --headless --no-remote --profile "$work/firefox" --screenshot "$work/firefox.png" \
    'data:text/html,<p>halvex check</p>' && test -s "$work/firefox.png"
}

check_web() {
  local g=web
  check $g node-acorn "node loads acorn" env NODE_PATH=/usr/share/nodejs node -e 'require("acorn").parse("1", {ecmaVersion: 2020})'
  put hello.c '#include <stdio.h>
int main(void) { puts("halvex check"); return 0; }'
  check $g emscripten "emcc -O2 compiles a one-line program, which node runs" emcc_builds
  put eslint.yml "$eslint_config"
  put lint.js 'const unused = 1;'
  check $g "eslint node-chalk node-strip-ansi node-text-table node-js-yaml" \
    "ESLint lints a file with a YAML configuration and its default formatter" eslint_lints
  check $g chromium "chromium prints its version and a page" chromium_renders
  check $g chromium-driver "chromedriver prints its version" says '^ChromeDriver [0-9]' chromedriver --version
  check $g python3-selenium "selenium drives headless chromium with WebGL" selenium_drives
  [ -n "$list" ] || mkdir -p "$work/firefox"
  check $g firefox-esr "Firefox takes a headless screenshot" firefox_shoots
}

if [ -n "$list" ]; then
  for group in $groups; do "check_$group"; done
  exit 0
fi
said=$(mktemp -d)
trap 'rm -rf "$said"' EXIT
group_pids=()
for group in $groups; do
  (
    work=$(mktemp -d)
    chmod 755 "$work"
    trap end_group EXIT
    "check_$group"
    exit "$failed"
  ) 2>"$said/$group" &
  group_pids+=($!)
done
status=0
i=0
for group in $groups; do
  wait "${group_pids[i]}" || status=1
  cat "$said/$group" >&2
  i=$((i + 1))
done
exit "$status"
