#!/usr/bin/env bash
# halvex.exe's resources in a Windows build folder: the manifest declares what
# the program relies on (its identity, the user's own rights, Windows 10 and
# 11, the UTF-8 code page its file calls take), the icon and the version are
# there; and an incremental build embeds a changed manifest: the build's
# manifest is changed, the program rebuilt, and the change read back from the
# exe, then the manifest is put back and the program rebuilt again.
# Usage: resources.sh <build folder>
set -euo pipefail
build=$(cd "${1:?usage: resources.sh <build folder>}" && pwd)
exe="$build/app/halvex.exe"
manifest="$build/packaging/halvex.exe.manifest"
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch
[ -f "$exe" ] && [ -f "$manifest" ] || fail "no halvex.exe with its manifest in $build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=$(sed -n 's/^ *<assemblyIdentity .*name="\([^"]*\)".*/\1/p' "$manifest")

embedded() { wrestool -x --raw -t 24 "$exe" >"$work/manifest.xml" || fail "no manifest in halvex.exe"; }

echo "-- the manifest"
embedded
for said in "<assemblyIdentity type=\"win32\" name=\"$app_id\" version=\"$version.0\" processorArchitecture=\"amd64\"/>" \
  '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
  '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'; do
  grep -qF "$said" "$work/manifest.xml" || fail "the manifest lacks $said"
done
[ "$app_id" = org.halvex.Halvex ] || fail "the manifest names the program '$app_id'"
wrestool -x -t 14 "$exe" >"$work/icon.ico" && [ -s "$work/icon.ico" ] || fail "no icon in halvex.exe"
strings -e l "$exe" | grep -A1 -x ProductVersion | grep -q -x "$version" || fail "no ProductVersion $version in halvex.exe"

echo "-- a changed manifest, built again"
cp -p "$manifest" "$work/manifest.orig"
put_back() {
  cp "$work/manifest.orig" "$manifest"
  cmake --build "$build" --target halvex >/dev/null
}
trap 'put_back; end_scratch' EXIT
marker="<!-- changed at $(date +%s.%N) -->"
sed -i "s|</assembly>|$marker\n</assembly>|" "$manifest"
cmake --build "$build" --target halvex >/dev/null
embedded
grep -qF "$marker" "$work/manifest.xml" || fail "the rebuilt halvex.exe keeps the old manifest"
put_back
embedded
! grep -qF "$marker" "$work/manifest.xml" || fail "the manifest put back is not in halvex.exe"
cmp -s "$work/manifest.xml" "$work/manifest.orig" || fail "halvex.exe's manifest differs from the build's"
echo "resources: all checks passed"
