#!/usr/bin/env bash
# The Windows zip as a user meets it: it holds halvex.exe (with its version
# resource, its manifest: asInvoker, Windows 10/11, the UTF-8 code page, and
# an icon of 16 to 256 px), the README and the licences in one folder;
# unpacked into a folder the user cannot write, halvex.exe under Wine, as an
# ordinary user with a Wine prefix of its own, prints its usage into the
# console it is started from, writes the lattice into the user's local
# application data folder byte for byte, saves Ctrl+S into the user's
# Pictures folder, named here with letters no ANSI code page of Western
# Windows has, writes nothing beside itself, and Q ends it with status 0.
# Usage: zip_wine.sh <halvex-VERSION-win64.zip>   (as root: it makes a test user)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
# shellcheck source=package_env.sh
source "$here/package_env.sh"

zip=$(realpath "${1:?usage: zip_wine.sh <halvex-win64.zip>}")
top=$(basename "$zip" .zip)
version=${top#halvex-}
version=${version%-win64}
[ "$(id -u)" -eq 0 ] || fail "needs root: it makes a test user"

begin_x_session
# A UTF-8 locale, as a desktop session has: Wine spells Unix file names in it.
# shellcheck disable=SC2054 # the comma is the override list's own
wine_env=(LANG=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
cleanup() {
  if [ -n "${test_user:-}" ]; then as_test_user "${wine_env[@]}" wineserver -k 2>/dev/null || true; fi
  remove_test_user
  end_x_session
}
trap cleanup EXIT

echo "-- contents"
listing=$(unzip -Z1 "$zip" | sort)
docs=(physics.md teaching.md developers.md free-space.png lattice.png phase-space.png collisions.png help.png)
expected=$(printf '%s\n' "$top/DejaVu-LICENSE" "$top/LICENSE" "$top/README.md" "$top/halvex.exe" \
             "${docs[@]/#/$top/docs/}" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds: $listing"
game="$work/game"
mkdir -p "$game"
unzip -q "$zip" -d "$game"
exe="$game/$top/halvex.exe"
# The version resource: UTF-16 strings in the exe.
strings -e l "$exe" | grep -A1 -x ProductVersion | grep -q -x "$version" || fail "no ProductVersion $version in halvex.exe"
cmp "$game/$top/README.md" "$source_dir/README.md" || fail "README.md differs"
for doc in "${docs[@]}"; do cmp "$game/$top/docs/$doc" "$source_dir/docs/$doc" || fail "docs/$doc differs"; done
cmp "$game/$top/LICENSE" "$source_dir/LICENSE" || fail "LICENSE differs"
cmp "$game/$top/DejaVu-LICENSE" "$source_dir/support/bitmapfonts/fonts/DejaVu-LICENSE" || fail "DejaVu-LICENSE differs"
! grep -q -e '^Format:' -e 'Files:' -e 'debian' "$game/$top/DejaVu-LICENSE" || fail "the font's licence is a Debian file"
# The manifest (resource type 24) and the icon's sizes.
wrestool -x --raw -t 24 "$exe" >"$work/manifest.xml" || fail "no manifest in halvex.exe"
for said in 'level="asInvoker"' 'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' \
  '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'; do
  grep -qF "$said" "$work/manifest.xml" || fail "the manifest lacks $said"
done
wrestool -x -t 14 "$exe" >"$work/icon.ico" || fail "no icon in halvex.exe"
[ "$(identify -format '%w ' "$work/icon.ico" | tr ' ' '\n' | sort -n | tr '\n' ' ')" = "16 24 32 48 256 " ] ||
  fail "icon sizes: $(identify -format '%wx%h ' "$work/icon.ico")"
# Read-only for the user: root owns it and nobody else may write.
chmod -R a-w,a+rX "$game"
chmod 755 "$work"

use_x_server 1280x720
make_test_user
[ -z "$(runuser -u "$test_user" -- sh -c "touch '$game/$top/x' 2>/dev/null && echo writable")" ] || fail "the folder is writable"

echo "-- Wine prefix for $test_user"
as_test_user "${wine_env[@]}" wineboot -i >"$work/wineboot.out" 2>&1 || fail "wineboot"
as_test_user "${wine_env[@]}" wineserver -w
users_dir="$test_home/.wine/drive_c/users/$test_user"

echo "-- halvex.exe --help and --version in a console"
console() { as_test_user "${wine_env[@]}" wine cmd /c "$exe" "$@" 2>/dev/null | tr -d '\r'; }
console --help | grep -q '^usage: halvex \[--help | --version | --kiosk\[=SECONDS\] | --demo NAME|FILE\]$' ||
  fail "--help printed no usage line into the console"
console --version | grep -qx "halvex $version" || fail "--version printed nothing into the console"
# Wine gives a GUI program started from a console that console already,
# where Windows gives it none; so the program's own request for its parent's
# console (ATTACH_PARENT_PROCESS) is read from Wine's console trace.
as_test_user "${wine_env[@]/WINEDEBUG=-all/WINEDEBUG=trace+console}" wine cmd /c "$exe" --version 2>&1 >/dev/null |
  grep -q 'AttachConsole (ffffffff)' || fail "halvex.exe does not attach to its parent's console"

# The Pictures folder, named in Greek and Japanese: set in the registry from
# a UTF-16 file, as no command line through Wine's code page could spell it.
pictures_name='Bilder Ωμέγα 写真'
{
  printf '\xff\xfe'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n%s\r\n"My Pictures"="C:\\\\users\\\\%s\\\\%s"\r\n' \
    '[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders]' \
    "$test_user" "$pictures_name" | iconv -f UTF-8 -t UTF-16LE
} >"$work/pictures.reg"
chmod 644 "$work/pictures.reg"
as_test_user "${wine_env[@]}" wine regedit /S "Z:${work//\//\\}\\pictures.reg" >/dev/null 2>&1 ||
  fail "the Pictures folder could not be set"
as_test_user "${wine_env[@]}" wineserver -w

echo "-- halvex.exe from the read-only folder"
(cd / && as_test_user "${wine_env[@]}" wine "$exe" >"$work/halvex.out" 2>"$work/halvex.err"; echo $? >"$work/status") &
app_pid=$!
wait_until 120 window_mapped "$work/status" || fail "no window within 120 s"
xdotool mousemove 640 360
lattice="$users_dir/AppData/Local/Halvex/orvel_sp.txt"
wait_until 60 test -s "$lattice" || fail "no lattice file in the local application data folder: $(find "$users_dir" -maxdepth 3)"
cmp "$lattice" "$source_dir/data/orvel_sp.txt" || fail "the lattice file differs"

# Under Wine there is no converter, so the BMP stays; its path is said once written.
saved() { grep -q 'screenshot saved: .*Halvex_[0-9]\{5\}\.bmp' "$work/halvex.out"; }
deadline=$(($(date +%s) + 60))
until saved; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "Ctrl+S said nothing saved; the user's folder holds: $(ls "$users_dir" | tr "\n" " ")"
  hold_key ctrl s
  wait_until 5 saved || true
done
bmp=$(find -L "$users_dir/$pictures_name" -maxdepth 1 -name 'Halvex_[0-9][0-9][0-9][0-9][0-9].bmp' | head -n 1)
[ -n "$bmp" ] || fail "no screenshot in the Wine user's Pictures folder $pictures_name: $(cat "$work/halvex.out")"
[ "$(identify -format '%wx%h' "$bmp")" = 1280x720 ] || fail "$bmp is not a 1280x720 picture"
echo "   $(sed -n 's/^halvex: //p' "$work/halvex.out" | tr -d '\r')"

hold_key q
wait_until 60 test -f "$work/status" || fail "still running 60 s after Q"
wait "$app_pid" 2>/dev/null || true
app_pid=
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
[ "$(cd "$game" && find . -mindepth 2 | sed 's#^\./##' | sort)" = "$(printf '%s\n' "$expected" "$top/docs" | sort)" ] ||
  fail "written into the program's folder: $(find "$game")"
echo "zip checks passed: halvex $version for Windows"
