#!/usr/bin/env bash
# halvex-replay: the same script run twice gives identical figures and particle
# dumps, bit for bit; a frame capture writes a BMP of the requested size; Ctrl+S
# in a script saves the frame it was pressed in.
set -euo pipefail
replay="$HALVEX_BINARY_DIR/tools/halvex-replay/halvex-replay"
# shellcheck source=../common.sh
source "$(dirname "$0")/../common.sh"
begin_scratch

cat > "$work/keys.txt" <<'KEYS'
# a short demonstration: quadrupole, new beam, lattice mode, spread, space charge
5 down 4
15 down CTRL
16 press S       # Ctrl+S: a screenshot of frame 16
18 up CTRL
40 up 4
45 press K
60 press D
70 press C
80 press I
150 press F
KEYS

for run in 1 2; do
  "$replay" --keys "$work/keys.txt" --frames 220 --size 640x360 --dir "$work/run$run" \
    --csv "$work/run$run.csv" --dump 100="$work/run$run-dump.csv" --shot 30="$work/run$run.bmp" \
    --shot 16="$work/run$run-16.bmp"
done

cmp "$work/run1.csv" "$work/run2.csv"
cmp "$work/run1-dump.csv" "$work/run2-dump.csv"
rows=$(($(wc -l < "$work/run1.csv") - 1))
[ "$rows" -eq 220 ] || fail "expected 220 rows, got $rows"
head -1 "$work/run1-dump.csv" | grep -qx 'x,y,xp,yp,momentum'
[ "$(wc -l < "$work/run1-dump.csv")" -gt 1 ]

# The lattice file was written into --dir, byte for byte.
cmp "$work/run1/orvel_sp.txt" "$HALVEX_SOURCE_DIR/data/orvel_sp.txt"

# The capture is a 640x360 24-bit BMP.
python3 - "$work/run1.bmp" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:2] == b'BM', 'not a BMP'
w, h = struct.unpack('<ii', b[18:26])
bpp = struct.unpack('<H', b[28:30])[0]
assert (w, h, bpp) == (640, 360, 24), (w, h, bpp)
assert len(b) == 54 + ((3 * w + 3) & ~3) * h
PY

# Ctrl+S saved frame 16 beside the program as Halvex_NNNNN, converted to PNG
# when a converter is there; its pixels are the frame's own.
shots=("$work"/run1/Halvex_*)
[ ${#shots[@]} -eq 1 ] && [ -f "${shots[0]}" ] || fail "expected one Ctrl+S capture, got: ${shots[*]}"
differing=$(compare -metric AE "${shots[0]}" "$work/run1-16.bmp" null: 2>&1) || true
[ "$differing" = 0 ] || fail "Ctrl+S capture differs from the frame in $differing pixels"

# Lattice mode shows up in the figures: component set, FODO mode after F.
awk -F, 'NR > 1 && $12 == 1 && $10 >= 0 { lattice = 1 } NR > 1 && $13 == 1 { fodo = 1 }
         END { exit !(lattice && fodo) }' "$work/run1.csv"
echo "replay: 2 runs identical"
