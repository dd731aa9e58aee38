#!/usr/bin/env bash
# The .deb as a user meets it, twice round (install, use, remove): lintian
# finds no error; apt-get installs it; the installed desktop entry, AppStream
# metadata and manual pages pass their validators; then, as an ordinary user
# with a scratch home, halvex from PATH prints its version and, in Xvfb,
# writes the lattice into the user's data folder byte for byte and saves
# Ctrl+S into the user's pictures folder (~/Pictures, then XDG_PICTURES_DIR
# from user-dirs.dirs), writing nothing beside itself, and Q ends it. Second
# round: with no HOME, and with a pictures folder that is a file, the program
# runs on and reports the screenshot it could not save. In the first, every
# library the running program maps, with GL through GLX and through EGL (as a
# Wayland desktop gives it), comes from the package's dependencies. Removing the package
# leaves none of its files behind.
# Usage: deb_e2e.sh <halvex_VERSION_amd64.deb>   (as root: it installs packages and makes a user)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=package_env.sh
source "$here/package_env.sh"

deb=$(realpath "${1:?usage: deb_e2e.sh <halvex.deb>}")
version=$(dpkg-deb -f "$deb" Version)
[ "$(id -u)" -eq 0 ] || fail "needs root: it installs the package and makes a test user"
dpkg-query -W halvex >/dev/null 2>&1 && fail "halvex is installed already; remove it first"

begin_x_session
cleanup() {
  remove_test_user
  end_x_session
  if dpkg-query -W -f='${Status}' halvex 2>/dev/null | grep -q installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -o DPkg::Lock::Timeout=600 -y -qq halvex >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT
use_x_server 1280x720
make_test_user

# Everything of ours a package could leave behind, outside the user's home.
traces() { find /usr /etc /opt /var/lib/dpkg/info \( -iname '*halvex*' -o -name orvel_sp.txt \) 2>/dev/null | sort; }

echo "-- lintian, pedantic, with the debug symbols package beside it"
packages=("$deb")
dbgsym=$(dirname "$deb")/halvex-dbgsym_${version}_amd64.deb
[ -f "$dbgsym" ] && packages+=("$dbgsym")
lintian --pedantic -I -E "${packages[@]}" >"$work/lintian.out" 2>&1 || fail "lintian failed"
# Every tag, info and pedantic included, fails; overrides carry their reason.
grep -vx 'running with root privileges is not recommended!' "$work/lintian.out" >"$work/lintian.tags" || true
[ ! -s "$work/lintian.tags" ] || fail "lintian: $(cat "$work/lintian.tags")"
echo "   no tags (${#packages[@]} packages)"

echo "-- hardening of both programs"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
# Debian 12's dpkg-buildflags has no control-flow protection (amd64 gains it
# with dpkg 1.22), so that one line is not asked for.
for program in halvex halvex-replay; do
  hardening-check --nocfprotection "$work/unpacked/usr/games/$program" >"$work/hardening.out" 2>&1 ||
    fail "$program: $(cat "$work/hardening.out")"
  readelf -d "$work/unpacked/usr/games/$program" | grep -q 'FLAGS.*BIND_NOW' || fail "$program: no BIND_NOW"
  readelf -lW "$work/unpacked/usr/games/$program" | grep -q GNU_RELRO || fail "$program: no RELRO"
  ! readelf -SW "$work/unpacked/usr/games/$program" | grep -q '\.comment' || fail "$program: a .comment section"
done
echo "   PIE, stack protector, fortify, full RELRO (BIND_NOW), stripped"

# run_halvex <name> [NAME=value...]: starts halvex from PATH as the test user
# from its home, stdout and stderr into $work/<name>.out/.err.
run_halvex() {
  local name=$1
  shift
  (cd "$test_home" && as_test_user "$@" halvex >"$work/$name.out" 2>"$work/$name.err"; echo $? >"$work/$name.status") &
  app_pid=$!
  wait_until 60 window_mapped "$work/$name.status" || fail "$name: no window within 60 s"
  xdotool mousemove 640 360
}
# save_until <seconds> <check...>: Ctrl+S, again every few seconds, until the
# check passes. A press while the program is still starting (window mapped,
# first frame not yet drawn) comes and goes before its first keyboard
# snapshot, so one press alone proves nothing.
save_until() {
  local deadline=$(($(date +%s) + $1))
  shift
  while [ "$(date +%s)" -lt "$deadline" ]; do
    hold_key ctrl s
    wait_until 5 "$@" && return 0
  done
  return 1
}
quit_halvex() {
  local name=$1
  hold_key q
  wait_until 30 test -f "$work/$name.status" || fail "$name: still running 30 s after Q"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  [ "$(cat "$work/$name.status")" = 0 ] || fail "$name: exit status $(cat "$work/$name.status")"
}
# png_said <folder> <run>: the run said it saved a PNG there, which it does
# only once the converter has finished.
png_said() { grep -q "^halvex: screenshot saved: $1/Halvex_[0-9]\{5\}\.png$" "$work/$2.out"; }
check_png() {
  local folder=$1 run=$2 png
  for png in $(sed -n 's/^halvex: screenshot saved: //p' "$work/$run.out"); do
    [ "$(dirname "$png")" = "$folder" ] || fail "$png is not in $folder"
    [ "$(identify -format '%wx%h' "$png")" = 1280x720 ] || fail "$png is not a 1280x720 picture"
    [ "$(stat -c %U "$png")" = "$test_user" ] || fail "$png not owned by the user"
  done
  [ -z "$(find "$folder" -maxdepth 1 -name '*.bmp')" ] || fail "a BMP stayed in $folder"
}

# check_window_class <entry>: the window's class is the one its desktop
# entry names (StartupWMClass, else the entry's id), so a dock ties them.
check_window_class() {
  local want window class
  want=$(sed -n 's/^StartupWMClass=//p' "$1")
  [ -n "$want" ] || want=$(basename "$1" .desktop)
  window=$(xdotool search --onlyvisible --name '^2D Beam Simulation' | head -n 1)
  class=$(xprop -id "$window" WM_CLASS)
  [ "$class" = "WM_CLASS(STRING) = \"$want\", \"$want\"" ] || fail "window class: $class, the entry says $want"
  echo "   window class $want"
}

# check_mapped_libraries <library>: once the running program has mapped the
# library (dlopened, as GL and its driver are), every shared object it has
# mapped comes from a package in the closure of halvex's dependencies, or an
# essential one.
check_mapped_libraries() {
  local library=$1 pid closure=" " queue=(halvex) p deps alt name objects object owner missing=()
  wait_until 30 pgrep -u "$test_user" -x halvex >/dev/null || fail "no halvex process"
  pid=$(pgrep -u "$test_user" -x halvex | head -n 1)
  while [ ${#queue[@]} -gt 0 ]; do
    p=${queue[0]}
    queue=("${queue[@]:1}")
    [[ "$closure" == *" $p "* ]] && continue
    closure+="$p "
    deps=$(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$p" 2>/dev/null) || continue
    # Each alternative that is installed counts; versions and arches go.
    for alt in $(echo "$deps" | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/ //g' | sort -u); do
      dpkg-query -W -f='${Status}' "$alt" 2>/dev/null | grep -q 'install ok installed' && queue+=("$alt")
    done
  done
  wait_until 30 grep -q "$library" "/proc/$pid/maps" || fail "the program has not opened $library"
  objects=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u)
  for object in $objects; do
    owner=$(dpkg -S "$object" 2>/dev/null | grep -v '^diversion' | head -n 1 | sed 's/: .*//; s/,.*//; s/:.*//') ||
      true
    # A file found under its other name (/lib is /usr/lib).
    [ -n "$owner" ] || owner=$(dpkg -S "$(realpath "$object" | sed 's#^/usr/lib/#/lib/#')" 2>/dev/null | head -n 1 |
      sed 's/: .*//; s/,.*//; s/:.*//') || true
    [ -n "$owner" ] || { missing+=("$object (no package)"); continue; }
    [[ "$closure" == *" $owner "* ]] && continue
    [ "$(dpkg-query -W -f='${Essential}' "$owner")" = yes ] && continue
    missing+=("$object ($owner)")
  done
  [ ${#missing[@]} -eq 0 ] || fail "loaded from packages halvex does not depend on: ${missing[*]}"
  echo "   $(echo "$objects" | wc -l) shared objects mapped, each from a package halvex depends on"
}

for round in 1 2; do
  echo "-- round $round: install"
  before=$(traces)
  DEBIAN_FRONTEND=noninteractive apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "$deb" >"$work/apt.out" 2>&1 ||
    fail "apt-get install: $(tail -n 5 "$work/apt.out")"
  [ "$(as_test_user sh -c 'command -v halvex')" = /usr/games/halvex ] || fail "halvex is not on the user's PATH"
  [ "$(as_test_user halvex --version | head -n 1)" = "halvex $version" ] || fail "halvex --version: $(as_test_user halvex --version)"
  [ "$(as_test_user halvex-replay --version | head -n 1)" = "halvex-replay $version" ] || fail "halvex-replay --version"

  if [ "$round" = 1 ]; then
    echo "-- installed desktop entry, metadata, manual pages, icons"
    entry=/usr/share/applications/org.halvex.Halvex.desktop
    # Debian 12's validator (0.26) predates SingleMainWindow (Desktop Entry
    # 1.5), so that one line is let through; a hint is no fault.
    desktop-file-validate "$entry" >"$work/desktop.out" 2>&1 || true
    grep -v -e ': hint: ' -e 'error: file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending' \
      "$work/desktop.out" >"$work/desktop.faults" || true
    [ ! -s "$work/desktop.faults" ] || fail "desktop entry: $(cat "$work/desktop.faults")"
    grep -qx 'SingleMainWindow=true' "$entry" || fail "the entry does not say SingleMainWindow=true"
    grep -qx 'Exec=/usr/games/halvex' "$entry" || fail "the entry's Exec is not the installed program's full path"
    appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.halvex.Halvex.metainfo.xml >"$work/appstream.out" 2>&1 ||
      fail "AppStream metadata: $(cat "$work/appstream.out")"
    # The id keeps its capitals (it is the desktop entry's); Debian 12's
    # AppStream (0.16) does not know <developer> yet.
    grep -E '^[EWIP]: ' "$work/appstream.out" | grep -v -e ' cid-contains-uppercase-letter ' -e ' unknown-tag developer$' \
      >"$work/appstream.faults" || true
    [ ! -s "$work/appstream.faults" ] || fail "AppStream metadata: $(cat "$work/appstream.faults")"
    grep -q "<release version=\"$version\" date=\"$(date -u -d "@$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -STimestamp)" +%F)\"" \
      /usr/share/metainfo/org.halvex.Halvex.metainfo.xml || fail "the metadata has no release $version of the changelog's date"
    for page in man6/halvex.6.gz man1/halvex-replay.1.gz; do
      text=$(MANWIDTH=80 man --warnings -l "/usr/share/man/$page" 2>"$work/man.err")
      [ ! -s "$work/man.err" ] || fail "$page: $(cat "$work/man.err")"
      echo "$text" | grep -q '^NAME' || fail "$page renders no NAME section"
    done
    MANWIDTH=80 man -l /usr/share/man/man6/halvex.6.gz | grep -q 'local/share/halvex' || fail "halvex(6) says nothing of the data folder"
    for size in 48 128 256; do
      icon=/usr/share/icons/hicolor/${size}x${size}/apps/org.halvex.Halvex.png
      [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
    done
    # The copyright file alone carries the licences.
    [ "$(ls /usr/share/doc/halvex | sort | tr '\n' ' ')" = "README.md.gz changelog.gz copyright docs " ] ||
      fail "/usr/share/doc/halvex holds: $(ls /usr/share/doc/halvex)"
    # What the README links to and shows, beside it (the long texts compressed).
    for doc in physics.md teaching.md developers.md; do
      zcmp "/usr/share/doc/halvex/docs/$doc.gz" "$source_dir/docs/$doc" || fail "docs/$doc differs"
    done
    for picture in free-space lattice phase-space collisions help; do
      cmp "/usr/share/doc/halvex/docs/$picture.png" "$source_dir/docs/$picture.png" || fail "docs/$picture.png differs"
    done

    echo "-- as $test_user: the user's folders (defaults)"
    run_halvex default
    check_window_class "$entry"
    check_mapped_libraries libGL
    wait_until 30 test -s "$test_home/.local/share/halvex/orvel_sp.txt" || fail "no lattice file in ~/.local/share/halvex"
    cmp "$test_home/.local/share/halvex/orvel_sp.txt" "$source_dir/data/orvel_sp.txt" || fail "the lattice file differs"
    save_until 60 png_said "$test_home/Pictures" default || fail "no screenshot said to be saved in ~/Pictures"
    check_png "$test_home/Pictures" default
    quit_halvex default

    # A Wayland desktop gives SDL its GL through EGL only; on X11 SDL can be
    # told to take that path too.
    echo "-- as $test_user: GL through EGL, as on a Wayland desktop"
    run_halvex egl SDL_VIDEO_X11_FORCE_EGL=1
    check_mapped_libraries libEGL
    quit_halvex egl

    echo "-- as $test_user: XDG_PICTURES_DIR from user-dirs.dirs, XDG_DATA_HOME"
    as_test_user mkdir -p "$test_home/.config"
    as_test_user sh -c 'echo "XDG_PICTURES_DIR=\"\$HOME/Bilder\"" >"$HOME/.config/user-dirs.dirs"'
    run_halvex xdg XDG_DATA_HOME="$test_home/data"
    wait_until 30 test -s "$test_home/data/halvex/orvel_sp.txt" || fail "no lattice file in \$XDG_DATA_HOME/halvex"
    save_until 60 png_said "$test_home/Bilder" xdg || fail "no screenshot said to be saved in ~/Bilder"
    check_png "$test_home/Bilder" xdg
    quit_halvex xdg
  else
    echo "-- as $test_user: no HOME"
    rm -rf "${test_home:?}"/{.local,.config,Pictures,Bilder,data}
    (cd / && runuser -u "$test_user" -- env -i PATH=/usr/bin:/bin:/usr/games DISPLAY="$DISPLAY" halvex \
      >"$work/nohome.out" 2>"$work/nohome.err"; echo $? >"$work/nohome.status") &
    app_pid=$!
    wait_until 60 window_mapped "$work/nohome.status" || fail "no HOME: no window"
    xdotool mousemove 640 360
    save_until 60 grep -q '^halvex: screenshot not saved: /usr/games/Halvex_[0-9]\{5\}\.bmp: Permission denied$' "$work/nohome.err" ||
      fail "no HOME: the failed screenshot was not reported"
    ! grep -q 'saved:' "$work/nohome.out" || fail "no HOME: a screenshot was said to be saved"
    hold_key a  # still running and answering keys
    quit_halvex nohome

    echo "-- as $test_user: the pictures folder is a file"
    as_test_user sh -c 'echo not a folder >"$HOME/Pictures"'
    run_halvex picturesfile
    save_until 60 grep -q "^halvex: screenshot not saved: $test_home/Pictures/Halvex_[0-9]\{5\}\.bmp: " "$work/picturesfile.err" ||
      fail "pictures folder a file: the failed screenshot was not reported"
    ! grep -q 'saved:' "$work/picturesfile.out" || fail "pictures folder a file: a screenshot was said to be saved"
    [ "$(cat "$test_home/Pictures")" = "not a folder" ] || fail "the file in place of the pictures folder was changed"
    cmp "$test_home/.local/share/halvex/orvel_sp.txt" "$source_dir/data/orvel_sp.txt" || fail "the lattice file differs"
    quit_halvex picturesfile
  fi
  stray=$(find /usr/games -name 'Halvex_*' -o -name orvel_sp.txt -o -name 'halvex-write-test*')
  [ -z "$stray" ] || fail "written beside the program: $stray"

  echo "-- round $round: remove"
  DEBIAN_FRONTEND=noninteractive apt-get purge -o DPkg::Lock::Timeout=600 -y -qq halvex >"$work/apt.out" 2>&1 || fail "apt-get purge: $(tail -n 5 "$work/apt.out")"
  after=$(traces)
  [ "$before" = "$after" ] || fail "left behind after removal: $(comm -13 <(echo "$before") <(echo "$after"))"
done
echo "deb checks passed: halvex $version"
