#!/usr/bin/env python3
"""What docs/teaching.md tells a student to do, done through halvex-replay,
and what it says the student will see, asserted on the replay's figures
(--csv) and particles (--dump). One check per exercise; each plays the key
scripts beside this file.

Usage: exercises.py <halvex-replay> [exercise...]   (all when none is named)
"""
import concurrent.futures
import csv
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FRAME_TIME = 0.012  # seconds a frame: at 1 m/s, 12 mm of beam path a frame


class Run:
    """One replay of a key script: `rows` the CSV's frames as floats,
    `dumps` the particles (x, y, xp, yp, momentum) after the frames asked for."""

    def __init__(self, replay, script, frames, dumps=()):
        with tempfile.TemporaryDirectory(prefix='halvex-teaching-') as work:
            # A small drawable: what is drawn does not change the figures, and it draws faster.
            args = [replay, '--keys', os.path.join(HERE, script), '--frames', str(frames), '--frame-time',
                    str(FRAME_TIME), '--csv', os.path.join(work, 'run.csv'), '--size', '320x200', '--dir', work]
            for frame in dumps:
                args += ['--dump', f'{frame}={os.path.join(work, f"{frame}.csv")}']
            done = subprocess.run(args, capture_output=True, text=True)
            if done.returncode != 0:
                raise AssertionError(f'{script}: halvex-replay ended with {done.returncode}: {done.stderr.strip()}')
            with open(os.path.join(work, 'run.csv'), newline='') as f:
                self.rows = [{k: float(v) for k, v in row.items()} for row in csv.DictReader(f)]
            self.dumps = {}
            for frame in dumps:
                with open(os.path.join(work, f'{frame}.csv'), newline='') as f:
                    reader = csv.reader(f)
                    next(reader)
                    self.dumps[frame] = [tuple(map(float, p)) for p in reader]

    def column(self, name, first=0, last=None):
        return [row[name] for row in self.rows[first:last]]


def mean(values):
    values = list(values)
    return sum(values) / len(values)


def rms_emittance(particles, pos, ang):
    """sqrt(<x^2><x'^2> - <x x'>^2) about the beam's centre, m rad: the area
    of the beam's rms ellipse in phase space, divided by pi."""
    cx = mean(p[pos] for p in particles)
    ca = mean(p[ang] for p in particles)
    xx = mean((p[pos] - cx) ** 2 for p in particles)
    aa = mean((p[ang] - ca) ** 2 for p in particles)
    xa = mean((p[pos] - cx) * (p[ang] - ca) for p in particles)
    return math.sqrt(max(0.0, xx * aa - xa * xa))


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


X, Y, XP, YP, P = range(5)


def steering(replay):
    """2 moves the whole beam to the left and 3 to the right; neither changes its width."""
    run = Run(replay, 'steering.keys', 221, dumps=(9, 60, 100, 111, 170, 220))

    def centre_and_width(beam):
        centre = mean(p[X] for p in beam)
        return centre, math.sqrt(mean((p[X] - centre) ** 2 for p in beam))

    # Space makes a new beam of other random particles: each is compared with its own start.
    for key, start, released, beam, side in (('2', 9, 60, 100, -1), ('3', 111, 170, 220, 1)):
        start, released, beam = run.dumps[start], run.dumps[released], run.dumps[beam]
        expect(len(beam) == len(start), f'steering with {key} for 50 frames lost particles')
        centre0, width0 = centre_and_width(start)
        expect(abs(centre0) < 1e-3, f'the beam before {key} is centred at x = {centre0:.4f} m')
        centre, width = centre_and_width(beam)
        expect(side * centre > 0.01, f'after {key} the beam\'s centre is at x = {centre:.4f} m')
        expect(side * centre > side * mean(p[X] for p in released) + 0.005,
               f'after {key} was let go the beam did not keep moving that way')
        expect(abs(width / width0 - 1) < 0.01, f'after {key} the beam\'s width went from {width0:.5f} to {width:.5f} m')


def quadrupole(replay):
    """While 4 is held the beam narrows horizontally and widens vertically; 5 does the reverse."""
    run = Run(replay, 'quadrupole.keys', 170)
    x2, y2 = run.column('mean_x2'), run.column('mean_y2')
    expect(x2[60] < 0.6 * x2[9], f'4 held: mean x^2 {x2[9]:.3e} -> {x2[60]:.3e}, not narrower')
    expect(y2[60] > 1.5 * y2[9], f'4 held: mean y^2 {y2[9]:.3e} -> {y2[60]:.3e}, not wider')
    expect(all(b < a for a, b in zip(x2[20:60], x2[21:61])), '4 held: the width does not fall frame after frame')
    expect(y2[160] < 0.6 * y2[109], f'5 held: mean y^2 {y2[109]:.3e} -> {y2[160]:.3e}, not narrower')
    expect(x2[160] > 1.5 * x2[109], f'5 held: mean x^2 {x2[109]:.3e} -> {x2[160]:.3e}, not wider')


def waist(run):
    """The frame at which the beam is narrowest horizontally."""
    x2 = run.column('mean_x2')
    return min(range(len(x2)), key=x2.__getitem__)


def focus(replay):
    """After 4 is let go the beam still narrows, to a focus where the luminosity
    peaks, then widens; Shift makes the beam travel a fifth as far a frame, so
    the focus comes at the same distance five times as many frames later."""
    slow = Run(replay, 'focus.keys', 700)
    fast = Run(replay, 'focus_full_speed.keys', 200)
    expect(abs(slow.rows[100]['step'] - FRAME_TIME / 5) < 1e-9, f'step with Shift: {slow.rows[100]["step"]} m')
    expect(abs(fast.rows[100]['step'] - FRAME_TIME) < 1e-9, f'step without Shift: {fast.rows[100]["step"]} m')
    for run, released, name in ((slow, 260, 'with Shift'), (fast, 60, 'without Shift')):
        w = waist(run)
        x2 = run.column('mean_x2')
        expect(w > released + 10, f'{name}: the narrowest point is at frame {w}, not after 4 was let go at {released}')
        expect(x2[w] < 0.01 * x2[0], f'{name}: at the focus mean x^2 is {x2[w]:.3e}, not a hundredth of {x2[0]:.3e}')
        expect(x2[-1] > 10 * x2[w], f'{name}: the beam does not widen again after its focus')
        lum = run.column('luminosity')
        peak = max(range(len(lum)), key=lum.__getitem__)
        expect(abs(peak - w) <= 3 * (5 if run is slow else 1), f'{name}: the luminosity peaks at frame {peak}, '
               f'the focus is at frame {w}')
        expect(lum[peak] > 3 * lum[0], f'{name}: the luminosity at the focus {lum[peak]:.2e} is not well above {lum[0]:.2e}')
    ws, wf = waist(slow), waist(fast)
    ds, df = slow.rows[ws]['distance'], fast.rows[wf]['distance']
    expect(abs(ds / df - 1) < 0.02, f'the focus is at {ds:.3f} m with Shift and {df:.3f} m without')
    seconds = (ws - 260) * FRAME_TIME
    expect(2.5 < seconds < 3.5, f'with Shift the focus came {seconds:.2f} s after 4 was let go, not about 3 s')
    ratio = (ws - 260) / (wf - 60)
    expect(4.5 < ratio < 5.5, f'with Shift the focus came {ratio:.2f} times as late after 4 was let go, not five')


def phase_space(replay):
    """The quadrupole tilts the phase-space ellipse and keeps its area; the
    octupole bends it and its area grows."""
    run = Run(replay, 'phase_space.keys', 100, dumps=(9, 40, 99))
    start, after_quad, after_oct = (run.dumps[f] for f in (9, 40, 99))
    expect(len(after_oct) == len(start), 'particles were lost: the areas are no longer comparable')
    e0, e1, e2 = (rms_emittance(b, X, XP) for b in (start, after_quad, after_oct))
    expect(abs(e1 / e0 - 1) < 1e-6, f'the quadrupole changed the horizontal area: {e0:.6e} -> {e1:.6e} m rad')
    tilt = mean(p[X] * p[XP] for p in after_quad)
    expect(tilt < 0 and abs(mean(p[X] * p[XP] for p in start)) < 0.1 * abs(tilt),
           'the quadrupole did not tilt the ellipse (x and x\' of opposite sign: the beam converging)')
    expect(e2 > 3 * e1, f'the octupole did not grow the horizontal area: {e1:.3e} -> {e2:.3e} m rad')
    ey1, ey2 = rms_emittance(after_quad, Y, YP), rms_emittance(after_oct, Y, YP)
    expect(ey2 > 3 * ey1, f'the octupole did not grow the vertical area: {ey1:.3e} -> {ey2:.3e} m rad')


def phase_advance(start, end, pos, ang):
    """The phase advance in degrees of the linear map that takes every particle's
    (position, angle) at `start` to that at `end` (a least-squares fit; the
    particles keep their places in the dumps while none is lost)."""
    sxx = sum(p[pos] ** 2 for p in start)
    saa = sum(p[ang] ** 2 for p in start)
    sxa = sum(p[pos] * p[ang] for p in start)
    det = sxx * saa - sxa * sxa
    trace = 0.0
    for row, k in enumerate((pos, ang)):
        bx = sum(q[k] * p[pos] for p, q in zip(start, end))
        ba = sum(q[k] * p[ang] for p, q in zip(start, end))
        trace += (bx * saa - ba * sxa) / det if row == 0 else (ba * sxx - bx * sxa) / det
    return math.degrees(math.acos(max(-1.0, min(1.0, trace / 2))))


def cell_spread(run, first, cells):
    """How far the beam's largest and smallest size differ from cell to cell:
    the ratio of the largest to the smallest of each cell's maximum (and
    minimum) of mean_x2 and mean_y2."""
    frames = round(3.0 / FRAME_TIME)
    worst = 1.0
    for column in ('mean_x2', 'mean_y2'):
        values = run.column(column)
        for pick in (max, min):
            per_cell = [pick(values[first + c * frames:first + (c + 1) * frames]) for c in range(cells)]
            worst = max(worst, max(per_cell) / min(per_cell))
    return worst


def fodo(replay):
    """F makes a matched beam: it breathes in and out in every 3 m cell and its
    largest and smallest sizes come back cell after cell; a waterbag beam in the
    same cell is not matched and its size beats from cell to cell. Each
    particle turns by about 54 degrees of its betatron oscillation a cell."""
    matched = Run(replay, 'fodo.keys', 1260, dumps=(7, 257))
    other = Run(replay, 'fodo_waterbag.keys', 1260)
    expect(matched.rows[10]['fodo_mode'] == 1 and other.rows[10]['fodo_mode'] == 1, 'F did not switch the FODO cell on')
    expect(matched.rows[-1]['count'] == 10000, f'the matched beam lost {10000 - matched.rows[-1]["count"]:.0f} particles')
    x2 = matched.column('mean_x2', 7, 257)
    expect(max(x2) > 2 * min(x2), 'the matched beam does not breathe within its cell')
    spread = cell_spread(matched, 7, 5)
    expect(spread < 1.15, f'the matched beam\'s size differs by a factor {spread:.2f} from cell to cell')
    for plane, pos, ang in (('horizontal', X, XP), ('vertical', Y, YP)):
        mu = phase_advance(matched.dumps[7], matched.dumps[257], pos, ang)
        expect(52 < mu < 56, f'{plane} phase advance a cell: {mu:.1f} degrees')
    spread = cell_spread(other, 7, 5)
    expect(spread > 1.5, f'the waterbag beam\'s size differs by a factor of only {spread:.2f} from cell to cell')


def momentum(replay):
    """With the momentum spread on, the quadrupole focuses the low-momentum
    (red) particles first and the high-momentum (blue) ones last."""
    run = Run(replay, 'momentum.keys', 121, dumps=(100, 120))
    expect(run.rows[6]['momentum_spread'] == 0.15, f'D set the spread to {run.rows[6]["momentum_spread"]}')
    groups = (('low', 0.0, 0.95), ('nominal', 0.95, 1.05), ('high', 1.05, 2.0))

    def widths(frame):
        return [mean(p[X] ** 2 for p in run.dumps[frame] if lo <= p[P] < hi) for _, lo, hi in groups]

    low, nominal, high = widths(100)
    expect(low < nominal < high, f'frame 100: mean x^2 low {low:.2e}, nominal {nominal:.2e}, high {high:.2e}: '
           'the low-momentum particles are not the first at their focus')
    low, nominal, high = widths(120)
    expect(low > nominal > high, f'frame 120: mean x^2 low {low:.2e}, nominal {nominal:.2e}, high {high:.2e}: '
           'the high-momentum particles are not the last at their focus')
    momenta = [p[P] for p in run.dumps[100]]
    expect(0.85 <= min(momenta) and max(momenta) < 1.15, 'momenta outside 0.85 to 1.15')


def space_charge(replay):
    """With C the beam grows much faster than without, and soon hits the pipe."""
    plain = Run(replay, 'free_space.keys', 400)
    charged = Run(replay, 'space_charge.keys', 400)
    expect(charged.rows[10]['space_charge_on'] == 1, 'C did not switch space charge on')

    def size(run, frame):
        return run.rows[frame]['mean_x2'] + run.rows[frame]['mean_y2']

    grown_plain = size(plain, 399) / size(plain, 4)
    grown_charged = size(charged, 200) / size(charged, 4)
    expect(grown_plain < 1.05, f'without space charge the beam grew {grown_plain:.3f} times in 4.8 m')
    expect(grown_charged > 1.3, f'with space charge the beam grew only {grown_charged:.3f} times in 2.4 m')
    expect(plain.rows[399]['count'] == 10000, 'without space charge particles were lost')
    expect(charged.rows[399]['count'] < 9000, f'with space charge {charged.rows[-1]["count"]:.0f} particles are left')


def scraper(replay):
    """S puts the scraper's edge 30 mm right of the centre: every particle
    beyond it, about 7.5 % of the beam, is gone at once; the left half of the
    beam is untouched. The left arrow moves the edge in and cuts more."""
    run = Run(replay, 'scraper.keys', 41, dumps=(4, 6, 40))
    before, after = run.dumps[4], run.dumps[6]
    expect(max(p[X] for p in before) > 0.04, 'the start-up beam does not reach past 40 mm')
    expect(max(p[X] for p in after) <= 0.03, f'a particle is still at x = {max(p[X] for p in after):.4f} m')
    beyond = sum(1 for p in before if p[X] > 0.0299)
    lost = len(before) - len(after)
    expect(lost > 0.05 * len(before), f'only {lost} particles were scraped')
    expect(abs(lost - beyond) <= 0.01 * len(before), f'{lost} lost, {beyond} were beyond the edge')
    left = sum(1 for p in before if p[X] < 0), sum(1 for p in after if p[X] < 0)
    expect(left[1] >= 0.999 * left[0], f'the left half went from {left[0]} to {left[1]} particles')
    loss = 100 * (1 - len(after) / len(before))
    expect(7 < loss < 8, f'the scraper took {loss:.2f} % of the beam, not about 7.5 %')
    moved = run.dumps[40]
    expect(len(moved) < len(after), 'moving the scraper in with the left arrow cut nothing more')
    expect(max(p[X] for p in moved) <= 0.0251, f'after 10 frames of the left arrow a particle is at x = '
           f'{max(p[X] for p in moved):.4f} m, beyond the edge 5 mm further in')


EXERCISES = {f.__name__: f for f in (steering, quadrupole, focus, phase_space, fodo, momentum, space_charge, scraper)}


def check(replay, name):
    try:
        EXERCISES[name](replay)
        return f'ok   {name}'
    except AssertionError as fault:
        return f'FAIL {name}: {fault}'


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    replay, names = sys.argv[1], sys.argv[2:] or list(EXERCISES)
    unknown = [n for n in names if n not in EXERCISES]
    if unknown:
        sys.exit(f'no such exercise: {" ".join(unknown)} (there are: {" ".join(EXERCISES)})')
    # The replays are separate processes; a few at once keep a small machine busy.
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        verdicts = list(pool.map(lambda name: check(replay, name), names))
    print('\n'.join(verdicts))
    failed = sum(v.startswith('FAIL') for v in verdicts)
    print(f'{len(names) - failed} of {len(names)} exercises show what the handout says')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
