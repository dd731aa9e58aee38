#!/usr/bin/env bash
# scripts/start.sh, the command for playing, installs only what building and
# playing need: the packages of its install-deps.sh call hold none that the
# install script keeps for the tests, the Windows build, packaging or the
# browser, yet the compiler, CMake and SDL; and its build, configured as it
# configures it, needs neither GoogleTest nor Google Benchmark. The test
# command's list holds the rest.
# Usage: start_packages.sh <source dir>
set -euo pipefail
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
src=$(cd "${1:?usage: start_packages.sh <source dir>}" && pwd)
cd "$src"

calls=$(grep -c '^scripts/install-deps.sh' scripts/start.sh) || true
[ "$calls" = 1 ] || fail "scripts/start.sh calls scripts/install-deps.sh $calls times, not once"
start_args=$(sed -n 's/^scripts\/install-deps.sh//p' scripts/start.sh)
# shellcheck disable=SC2086 # the arguments as start.sh gives them
start_list=$(scripts/install-deps.sh $start_args --list | awk '{print $2}' | sort -u)
others=$(scripts/install-deps.sh --all --list | awk '$1 != "play" {print $2}' | sort -u)
both=$(comm -12 <(echo "$start_list") <(echo "$others"))
[ -z "$both" ] || fail "scripts/start.sh installs packages only the tests or other builds need: $(echo $both)"
for needed in build-essential cmake libsdl2-dev libgl1-mesa-dri; do
  grep -qx "$needed" <<<"$start_list" || fail "scripts/start.sh does not install $needed"
done
test_list=$(scripts/install-deps.sh --list | awk '{print $2}' | sort -u)
missing=$(comm -23 <(echo "$start_list") <(echo "$test_list"))
[ -z "$missing" ] || fail "the test command does not install what playing needs: $(echo $missing)"
for needed in googletest libgtest-dev libbenchmark-dev xvfb; do
  grep -qx "$needed" <<<"$test_list" || fail "the test command does not install $needed"
done

# start.sh's own configure line, into a scratch folder, on a machine
# without the test libraries.
configure=$(sed -n 's/^\(cmake --preset [^ ]*.*\) >\/dev\/null$/\1/p' scripts/start.sh)
[ -n "$configure" ] || fail "no 'cmake --preset <name> ... >/dev/null' line in scripts/start.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
eval "$configure -B \"\$work/build\" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" \
  >"$work/configure.log" 2>&1 || fail "start.sh's build needs the test libraries: $(grep -m 3 -i error "$work/configure.log")"
echo "start.sh installs $(echo "$start_list" | wc -l) packages, none of them for the tests"
