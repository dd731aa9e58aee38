#!/usr/bin/env bash
# Makes the packages, each twice, from two copies of the source at different
# paths, and checks that the two results are byte for byte the same:
#  - build-package/halvex_<version>_amd64.deb and its -dbgsym package, built
#    by debhelper (debian/) with dpkg-buildpackage: a hardened build installed
#    under /usr, the programs in /usr/games as Debian keeps games;
#  - build-package/halvex-<version>-win64.zip: a Release cross build of
#    halvex.exe (mingw-w64) with the README and the licences, in one folder.
#  - build-package/halvex-<version>.tar.gz (only when named): the source as
#    a release download holds it, which this script packages again without git.
# The copies hold the tree as it is now (tracked and new files, uncommitted
# changes included), as two clones of it would; in a tree that is no git
# checkout (an unpacked source download), every file but the build folders.
# SOURCE_DATE_EPOCH is the date of debian/changelog's first entry.
# Usage: scripts/package.sh [deb] [zip] [source]   (deb and zip when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${HALVEX_JOBS:-$(nproc)}
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(deb zip)
for kind in "${kinds[@]}"; do
  case "$kind" in
  deb | zip | source) ;;
  *)
    echo "usage: scripts/package.sh [deb] [zip] [source]" >&2
    exit 2
    ;;
  esac
done

out="$root/build-package"
version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
export SOURCE_DATE_EPOCH
# Two places whose paths differ in length too, so no path can hide in the output.
copies=("$out/one/halvex-$version" "$out/second-copy/src/halvex-$version")

# source_files: the tree's files, NUL-separated, in one order.
source_files() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done
  else
    find . -mindepth 1 \( -path './build*' -o -path ./out -o -path ./.git \) -prune -o \! -type d -printf '%P\0'
  fi | LC_ALL=C sort -z
}

echo "-- source copies: ${copies[*]}"
rm -rf "$out/one" "$out/second-copy"
for copy in "${copies[@]}"; do
  mkdir -p "$copy"
  source_files | tar --null -T - -cf - | tar -xf - -C "$copy"
done

# same <file>...: each file is identical in the two builds' output folders.
same() {
  local f a b
  for f in "$@"; do
    a="$(dirname "${copies[0]}")/$f" b="$(dirname "${copies[1]}")/$f"
    if ! cmp -s "$a" "$b"; then
      echo "FAIL: $f differs between the two builds (diffoscope $a $b shows how)" >&2
      exit 1
    fi
  done
  echo "   identical in both builds: $*"
}

for kind in "${kinds[@]}"; do
  case "$kind" in
  deb)
    for copy in "${copies[@]}"; do
      echo "-- .deb from $copy"
      (cd "$copy" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc) >"$copy.build.log" 2>&1 ||
        { tail -n 30 "$copy.build.log" >&2; exit 1; }
    done
    debs=("halvex_${version}_amd64.deb" "halvex-dbgsym_${version}_amd64.deb")
    same "${debs[@]}"
    first=$(dirname "${copies[0]}")
    cp "${debs[@]/#/$first/}" "$first/halvex_${version}_amd64.changes" "$first/halvex_${version}_amd64.buildinfo" \
      "${copies[0]}.build.log" "$out/"
    ls "$out/${debs[0]}"
    ;;
  zip)
    # The font tool runs on this machine during the build; one serves both.
    fontc=$(scripts/build-host-fontc.sh)
    name="halvex-$version-win64"
    for copy in "${copies[@]}"; do
      echo "-- Windows zip from $copy"
      (
        cd "$copy"
        cmake --preset zip -DHALVEX_HOST_FONTC="$fontc"
        cmake --build --preset zip -j"$jobs"
        cmake --install build-zip --strip --prefix "$copy/build-zip/stage/$name"
        # The members in one order, every time in them (the modification
        # time, and the change time the archiver adds) set to SOURCE_DATE_EPOCH.
        cd build-zip/stage
        find "$name" -type f -print0 | LC_ALL=C sort -z | TZ=UTC xargs -0 cmake -E tar cf "../../../$name.zip" \
          --format=zip --mtime="$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')" --
        strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" "../../../$name.zip"
      ) >"$copy.zip.log" 2>&1 || { tail -n 30 "$copy.zip.log" >&2; exit 1; }
    done
    same "$name.zip"
    cp "$(dirname "${copies[0]}")/$name.zip" "$out/"
    ls "$out/$name.zip"
    ;;
  source)
    echo "-- source tarball"
    source_files | tar --null -T - --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
      --transform="s,^,halvex-$version/," -cf - | gzip -n9 >"$out/halvex-$version.tar.gz"
    ls "$out/halvex-$version.tar.gz"
    ;;
  esac
done
