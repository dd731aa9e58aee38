#!/usr/bin/env bash
# Tries scripts/install-deps.sh on a machine that has never had anything
# installed by hand: makes a clean Debian 12 root (minbase, as a container
# image holds it) with mmdebstrap, or debootstrap where mmdebstrap cannot be
# had, from this machine's own apt sources; copies the tree into it; and runs
# there, one after the other, install-deps.sh --play, with no option, --web
# and --all. Each run installs its groups and checks their tools
# (scripts/check-tools.sh), so each group is checked with only what its own
# option installs. Prints what failed and what is missing, and exits 1 if
# anything is.
# Named stages of scripts/test.sh then run there too.
# Takes minutes and a few GB of disk; not part of the test command. Run it
# whenever install-deps.sh or check-tools.sh changes. Needs root.
# Usage: scripts/check-fresh.sh [--keep DIR] [STAGE...]
#   --keep DIR  makes the root in DIR (which must not exist) and leaves it there
#   STAGE       main, sanitize, fuzz, windows, package or web, run in the root
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
usage="usage: scripts/check-fresh.sh [--keep DIR] [STAGE...]"
keep=
if [ "${1:-}" = --keep ]; then
  keep=${2:?$usage}
  shift 2
fi
stages=("$@")
for stage in "${stages[@]}"; do
  case "$stage" in
  main | sanitize | fuzz | windows | package | web) ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "check-fresh.sh: needs root (chroot, mount)" >&2; exit 2; }

if [ -n "$keep" ]; then
  [ ! -e "$keep" ] || { echo "check-fresh.sh: $keep already exists" >&2; exit 2; }
  mkdir -p "$keep"
  root=$(cd "$keep" && pwd)
else
  root=$(mktemp -d /var/tmp/halvex-fresh.XXXXXX)
fi
log="$root.log"
: >"$log"
mounted=()
cleanup() {
  local i left=
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || left+=" ${mounted[i]}"; done
  if [ -n "$left" ]; then
    echo "check-fresh.sh: still mounted:$left; $root is left as it is" >&2
  elif [ -z "$keep" ]; then
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

# This machine's enabled apt sources, and the settings it reaches them with
# (a mirror without a Valid-Until, a proxy).
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -s "$f" ] && grep -qE '^\s*(deb|Types:)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || { echo "check-fresh.sh: no apt sources in /etc/apt" >&2; exit 1; }
aptopts=()
while IFS= read -r line; do aptopts+=("$line"); done < <(apt-config dump |
  grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy(::[^ ]+)?) ' || true)

echo "-- a clean Debian 12 root in $root (log: $log)"
if ! command -v mmdebstrap >/dev/null && ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >>"$log" 2>&1 ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >>"$log" 2>&1
fi
if command -v mmdebstrap >/dev/null; then
  args=(--mode=root --variant=minbase)
  for o in "${aptopts[@]}"; do args+=(--aptopt="$o;"); done
  mmdebstrap "${args[@]}" bookworm "$root" "${sources[@]}" >>"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; echo "check-fresh.sh: mmdebstrap failed" >&2; exit 1; }
else
  # debootstrap takes one mirror: the first Debian one of the sources.
  mirror=$(grep -hoE '(https?://[^ ]*/debian)/?( |$)' "${sources[@]}" | head -n 1 | tr -d ' ')
  debootstrap --variant=minbase bookworm "$root" "$mirror" >>"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; echo "check-fresh.sh: debootstrap failed" >&2; exit 1; }
  rm -f "$root/etc/apt/sources.list"
  for f in "${sources[@]}"; do cp "$f" "$root/etc/apt/sources.list.d/"; done
  for o in "${aptopts[@]}"; do echo "$o;"; done >"$root/etc/apt/apt.conf.d/99check-fresh"
fi
# The network as this machine has it; no service starts inside.
cp /etc/resolv.conf /etc/hosts "$root/etc/"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

for m in proc sys dev dev/pts dev/shm; do
  mkdir -p "$root/$m"
  case $m in
  proc) mount -t proc proc "$root/proc" ;;
  sys) mount -t sysfs sys "$root/sys" ;;
  dev) mount --bind /dev "$root/dev" ;;
  dev/pts) mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666 ;;
  dev/shm) mount -t tmpfs shm "$root/dev/shm" -o mode=1777 ;;
  esac
  mounted+=("$root/$m")
done

# The tree as it is now, tracked and new files (uncommitted changes too).
mkdir -p "$root/src"
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - 2>/dev/null
else
  tar --exclude='./build*' -cf - .
fi | tar -xf - -C "$root/src"

failed=()
# step <name> <command...>: runs the command in the root, in the tree, its
# output into the log; on failure says what failed and what is missing.
step() {
  local name=$1
  shift
  echo "-- $name"
  echo "-- $name" >>"$log"
  if ! chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb LANG=C.UTF-8 \
    bash -c 'cd /src && "$@"' step "$@" >"$root.step" 2>&1; then
    failed+=("$name")
    grep -E '^check-tools: FAIL|^E: |^FAIL' "$root.step" || tail -n 5 "$root.step"
  fi
  cat "$root.step" >>"$log"
  rm -f "$root.step"
}
for option in --play "" --web --all; do
  # shellcheck disable=SC2086 # no option, or one
  step "install-deps.sh ${option:-(no option)}" scripts/install-deps.sh $option
done
for stage in "${stages[@]}"; do
  step "test.sh $stage" scripts/test.sh "$stage"
done

if [ ${#failed[@]} -eq 0 ]; then
  echo "check-fresh.sh: every group installed and every tool checked in a fresh root${stages:+; passed: ${stages[*]}}"
  exit 0
fi
echo "check-fresh.sh: FAILED:"
printf '  %s\n' "${failed[@]}"
echo "what is missing:"
grep -hE '^check-tools: FAIL|^E: ' "$log" | sort -u || true
echo "(all that was said: $log)"
exit 1
