#!/usr/bin/env python3
"""The measurement panel (M) and the recording (E) that carries its figures,
against halvex-replay's own CSV and particle dumps: the rms sizes and
emittances computed from the particles, the share left, the distance, the beam
time (the frames' time, Shift or not, but not while paused), the luminosity;
and in the picture, the panel's capitals at least a fortieth of the screen's
height at 1920x1080, 1280x720 and 2560x1440, and at 1920x1080 and 2560x1440
the panel beside the pipe: M changes no pixel but the panel's and the scale
bar's.

Usage: replay_measure.py <halvex-replay>
"""
import csv
import glob
import math
import os
import subprocess
import sys
import tempfile

FRAME = 0.015625  # a frame time the clock adds up exactly


def fail(message):
    sys.exit(f'FAIL: {message}')


def replay(program, work, keys, frames, size, extra=()):
    script = os.path.join(work, 'run.keys')
    with open(script, 'w') as f:
        f.write(keys)
    args = [program, '--keys', script, '--frames', str(frames), '--frame-time', str(FRAME), '--size', size,
            '--dir', work, '--csv', os.path.join(work, 'run.csv'), *extra]
    done = subprocess.run(args, capture_output=True, text=True)
    if done.returncode != 0:
        fail(f'halvex-replay: status {done.returncode}: {done.stderr}')


def rows_of(path):
    with open(path, newline='') as f:
        return {int(r['frame']): r for r in csv.DictReader(f)}


def plane(particles, pos, ang):
    n = len(particles)
    cx = sum(p[pos] for p in particles) / n
    ca = sum(p[ang] for p in particles) / n
    xx = sum((p[pos] - cx) ** 2 for p in particles) / n
    aa = sum((p[ang] - ca) ** 2 for p in particles) / n
    xa = sum((p[pos] - cx) * (p[ang] - ca) for p in particles) / n
    return 1e3 * math.sqrt(xx), 1e6 * math.sqrt(max(0.0, xx * aa - xa * xa))


def close(a, b, what, frame):
    if not math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12):
        fail(f'frame {frame}: {what} recorded {a!r}, computed {b!r}')


def figures(program):
    # Squeezed with 4, then slowed with Shift, paused for frames 150 to 169, scraped.
    keys = ('5 press E\n10 down 4\n60 up 4\n80 down SHIFT\n120 up SHIFT\n150 press B\n170 press PAUSE\n'
            '200 press S\n')
    dumps = (40, 100, 160, 230)
    with tempfile.TemporaryDirectory(prefix='halvex-measure-') as work:
        extra = []
        for f in dumps:
            extra += ['--dump', f'{f}={os.path.join(work, f"{f}.dump")}']
        replay(program, work, keys, 240, '160x90', extra)
        plain = rows_of(os.path.join(work, 'run.csv'))
        recorded = rows_of(glob.glob(os.path.join(work, 'Halvex_*.csv'))[0])
        for f in dumps:
            with open(os.path.join(work, f'{f}.dump'), newline='') as d:
                reader = csv.reader(d)
                next(reader)
                particles = [tuple(map(float, p)) for p in reader]
            row = recorded[f]
            rms_x, emit_x = plane(particles, 0, 2)
            rms_y, emit_y = plane(particles, 1, 3)
            close(float(row['rms_x_mm']), rms_x, 'rms x', f)
            close(float(row['rms_y_mm']), rms_y, 'rms y', f)
            close(float(row['emittance_x_mm_mrad']), emit_x, 'emittance x', f)
            close(float(row['emittance_y_mm_mrad']), emit_y, 'emittance y', f)
            close(float(row['particles_left_percent']), 100 * len(particles) / 10000, 'particles left', f)
            for column in ('distance', 'luminosity', 'count'):
                if row[column] != plain[f][column]:
                    fail(f'frame {f}: {column} recorded {row[column]}, the replay says {plain[f][column]}')
            # Every frame so far ran but the paused ones, 150 to 169.
            moving = (f + 1) - max(0, min(f, 169) - 149)
            close(float(row['beam_time_s']), moving * FRAME, 'beam time', f)
        if float(recorded[230]['particles_left_percent']) >= float(recorded[160]['particles_left_percent']):
            fail('the scraper took nothing: the share left proves nothing')
    print('measure: the recorded figures are those of the particles and the replay')


def capitals(program):
    # beside: a 16:9 screen whose picture M leaves as it is, the panel beside the pipe.
    for width, height, beside in ((1920, 1080, True), (1280, 720, False), (2560, 1440, True)):
        with tempfile.TemporaryDirectory(prefix='halvex-measure-') as work:
            shots = []
            for keys, name in (('5 press M\n', 'panel.bmp'), ('', 'plain.bmp')):
                shot = os.path.join(work, name)
                replay(program, work, keys, 20, f'{width}x{height}', ['--scale', '1', '--shot', f'19={shot}'])
                with open(shot, 'rb') as f:
                    shots.append(f.read())
            panel, plain = shots
            offset = int.from_bytes(panel[10:14], 'little')
            stride = (width * 3 + 3) // 4 * 4

            def yellow_in(bmp, x, y):  # rows bottom to top in the file
                i = offset + (height - 1 - y) * stride + 3 * x
                b, g, r = bmp[i], bmp[i + 1], bmp[i + 2]
                return r > 150 and g > 150 and b < 140

            # The panel's pixels: yellow with M and not without (the
            # luminosity readout's gold is in both).
            def yellow(x, y):
                return yellow_in(panel, x, y) and not yellow_in(plain, x, y)

            # The panel's first glyph, its top line's R, wherever the layout
            # put the panel: the first run of columns with a yellow pixel,
            # then the rows that run covers.
            columns = [x for x in range(width) if any(yellow(x, y) for y in range(height))]
            if not columns:
                fail(f'{width}x{height}: no panel drawn')
            run = [columns[0]]
            for c in columns[1:]:
                if c != run[-1] + 1:
                    break
                run.append(c)
            rows = [y for y in range(height) if any(yellow(x, y) for x in run)]
            # The R's rows run without a gap down to the line's foot.
            cap = 1
            while rows[0] + cap in rows:
                cap += 1
            if cap * 40 < height:
                fail(f'{width}x{height}: the panel\'s capitals are {cap} pixels high, under a fortieth')
            print(f'measure: at {width}x{height} the panel\'s capitals are {cap} pixels high')
            if beside:
                unchanged_but_panel(width, height, panel, plain, offset, stride, yellow)


def unchanged_but_panel(width, height, panel, plain, offset, stride, yellow):
    """M adds the panel and the scale bar and changes nothing else: every
    pixel that differs lies in the panel's box or in one small box centred
    low in the pipe, which stayed where it was."""
    changed = []
    for y in range(height):
        row = offset + (height - 1 - y) * stride
        if panel[row:row + 3 * width] != plain[row:row + 3 * width]:
            changed += [(x, y) for x in range(width) if panel[row + 3 * x:row + 3 * x + 3] !=
                        plain[row + 3 * x:row + 3 * x + 3]]
    # The panel's box: its yellow pixels' and the glyphs' softened edges.
    text = [(x, y) for x, y in changed if yellow(x, y)]
    x0, x1 = min(x for x, _ in text) - 3, max(x for x, _ in text) + 3
    y0, y1 = min(y for _, y in text) - 3, max(y for _, y in text) + 3
    rest = [(x, y) for x, y in changed if not (x0 <= x <= x1 and y0 <= y <= y1)]
    if not rest:
        fail(f'{width}x{height}: no scale bar drawn')
    left, right = min(x for x, _ in rest), max(x for x, _ in rest)
    top, bottom = min(y for _, y in rest), max(y for _, y in rest)
    if not (left < width / 2 < right and top > height / 2 and right - left < width / 5 and bottom - top < height / 20):
        fail(f'{width}x{height}: M changed pixels from ({left}, {top}) to ({right}, {bottom}) beside the panel')
    print(f'measure: at {width}x{height} M adds the panel ({x0 + 3}, {y0 + 3}) to ({x1 - 3}, {y1 - 3}) and the '
          f'scale bar ({left}, {top}) to ({right}, {bottom}), nothing else')


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    figures(sys.argv[1])
    capitals(sys.argv[1])


if __name__ == '__main__':
    main()
