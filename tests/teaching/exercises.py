#!/usr/bin/env python3
"""What docs/teaching.md tells a student to do, done through halvex-replay,
and what it says the student will see, asserted on the replay's figures
(--csv) and particles (--dump). One check per exercise; each plays the
exercise's demonstration, docs/exercises/NN-name.keys, the same file the
program's F2 to F9 play, up to the frame it needs, and the key scripts beside
this file for the comparisons it makes.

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
DEMOS = os.path.join(HERE, '..', '..', 'docs', 'exercises')
FRAME_TIME = 0.012  # seconds a frame: at 1 m/s, 12 mm of beam path a frame


class Run:
    """One replay of a key script (beside this file, or the path given):
    `rows` the CSV's frames as floats, `dumps` the particles (x, y, xp, yp,
    momentum) after the frames asked for."""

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


def demo(name):
    return os.path.join(DEMOS, name + '.keys')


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
    run = Run(replay, demo('01-steering'), 221, dumps=(9, 60, 100, 111, 170, 210))

    def centre_and_width(beam):
        centre = mean(p[X] for p in beam)
        return centre, math.sqrt(mean((p[X] - centre) ** 2 for p in beam))

    # Space makes a new beam of other random particles: each is compared with its own start.
    for key, start, released, beam, side in (('2', 9, 60, 100, -1), ('3', 111, 170, 210, 1)):
        start, released, beam = run.dumps[start], run.dumps[released], run.dumps[beam]
        expect(len(beam) == len(start), f'steering with {key} for 50 frames lost particles')
        centre0, width0 = centre_and_width(start)
        expect(abs(centre0) < 1e-3, f'the beam before {key} is centred at x = {centre0:.4f} m')
        centre, width = centre_and_width(beam)
        expect(side * centre > 0.01, f'after {key} the beam\'s centre is at x = {centre:.4f} m')
        moved = side * mean(p[X] for p in released)
        expect(0.005 < moved < 0.0075, f'when {key} is let go the beam\'s centre is {1000 * moved:.1f} mm off, '
               'not about 6 mm')
        expect(0.014 < side * centre < 0.018, f'40 frames after {key} was let go the beam\'s centre is '
               f'{1000 * side * centre:.1f} mm off, not about 16 mm: it did not keep moving that way')
        expect(abs(width / width0 - 1) < 0.01, f'after {key} the beam\'s width went from {width0:.5f} to {width:.5f} m')


def quadrupole(replay):
    """While 4 is held the beam narrows horizontally and widens vertically; 5 does the reverse."""
    run = Run(replay, demo('02-quadrupole'), 170)
    x2, y2 = run.column('mean_x2'), run.column('mean_y2')
    expect(x2[60] < 0.6 * x2[9], f'4 held: mean x^2 {x2[9]:.3e} -> {x2[60]:.3e}, not narrower')
    expect(y2[60] > 1.5 * y2[9], f'4 held: mean y^2 {y2[9]:.3e} -> {y2[60]:.3e}, not wider')
    expect(all(b < a for a, b in zip(x2[20:60], x2[21:61])), '4 held: the width does not fall frame after frame')
    # The teacher's figures: the rms size to about two thirds in one plane, up by about 40 % in the other.
    for name, narrow, wide, first, last in (('4', x2, y2, 9, 60), ('5', y2, x2, 109, 160)):
        shrink, grow = math.sqrt(narrow[last] / narrow[first]), math.sqrt(wide[last] / wide[first])
        expect(0.6 < shrink < 0.7 and 1.35 < grow < 1.45,
               f'{name} held: rms sizes times {shrink:.3f} and {grow:.3f}, not about 2/3 and 1.4')
    expect(y2[160] < 0.6 * y2[109], f'5 held: mean y^2 {y2[109]:.3e} -> {y2[160]:.3e}, not narrower')
    expect(x2[160] > 1.5 * x2[109], f'5 held: mean x^2 {x2[109]:.3e} -> {x2[160]:.3e}, not wider')


def waist(run):
    """The frame at which the beam is narrowest horizontally."""
    x2 = run.column('mean_x2')
    return min(range(len(x2)), key=x2.__getitem__)


def focus(replay):
    """After 4 is let go the beam still narrows, to a focus where the luminosity
    peaks, then widens; Peak keeps the largest figure after the waist. The beam
    grows tall meanwhile and loses particles to the pipe. Shift makes the beam
    travel a fifth as far a frame, so the focus comes at the same distance five
    times as many frames later. The longer 4 is held, the nearer the focus."""
    slow = Run(replay, demo('03-focus'), 950)
    fast = Run(replay, 'focus_full_speed.keys', 200)
    expect(abs(slow.rows[100]['step'] - FRAME_TIME / 5) < 1e-9, f'step with Shift: {slow.rows[100]["step"]} m')
    expect(abs(fast.rows[100]['step'] - FRAME_TIME) < 1e-9, f'step without Shift: {fast.rows[100]["step"]} m')
    for run, released, name, gain in ((slow, 260, 'with Shift', (34, 40)), (fast, 60, 'without Shift', (32, 38))):
        w = waist(run)
        x2 = run.column('mean_x2')
        expect(w > released + 10, f'{name}: the narrowest point is at frame {w}, not after 4 was let go at {released}')
        expect(x2[w] < 0.01 * x2[0], f'{name}: at the focus mean x^2 is {x2[w]:.3e}, not a hundredth of {x2[0]:.3e}')
        expect(x2[-1] > 10 * x2[w], f'{name}: the beam does not widen again after its focus')
        lum = run.column('luminosity')
        peak = max(range(len(lum)), key=lum.__getitem__)
        expect(abs(peak - w) <= 3 * (5 if run is slow else 1), f'{name}: the luminosity peaks at frame {peak}, '
               f'the focus is at frame {w}')
        expect(gain[0] < lum[peak] / lum[0] < gain[1], f'{name}: the luminosity at the focus {lum[peak]:.2e} is '
               f'{lum[peak] / lum[0]:.1f} times the start\'s {lum[0]:.2e}, not about 37 (35 without Shift)')
        # Peak is the largest luminosity so far, frame after frame: long after the
        # waist it still shows the waist's figure, well above the luminosity then.
        so_far = 0.0
        for frame, row in enumerate(run.rows):
            so_far = max(so_far, row['luminosity'])
            expect(row['peak_luminosity'] == so_far, f'{name}: at frame {frame} Peak shows '
                   f'{row["peak_luminosity"]:.6e}, the largest luminosity so far is {so_far:.6e}')
        expect(run.rows[-1]['peak_luminosity'] > 5 * lum[-1], f'{name}: Peak {run.rows[-1]["peak_luminosity"]:.2e} '
               f'does not keep the waist\'s figure above the luminosity now, {lum[-1]:.2e}')
        lost = 100 * (1 - run.rows[w]['count'] / run.rows[0]['count'])
        expect(12 < lost < 13.2, f'{name}: {lost:.2f} % lost by the waist, not about 12.6 %')
        later = next(f for f in range(w, len(run.rows)) if run.rows[f]['distance'] >= run.rows[w]['distance'] + 1)
        lost = 100 * (1 - run.rows[later]['count'] / run.rows[0]['count'])
        expect(40 < lost < 44, f'{name}: {lost:.2f} % lost a metre after the waist, not about 42 %')
    ws, wf = waist(slow), waist(fast)
    ds, df = slow.rows[ws]['distance'], fast.rows[wf]['distance']
    expect(abs(ds / df - 1) < 0.02, f'the focus is at {ds:.3f} m with Shift and {df:.3f} m without')
    seconds = (ws - 260) * FRAME_TIME
    expect(2.5 < seconds < 3.5, f'with Shift the focus came {seconds:.2f} s after 4 was let go, not about 3 s')
    ratio = (ws - 260) / (wf - 60)
    expect(4.5 < ratio < 5.5, f'with Shift the focus came {ratio:.2f} times as late after 4 was let go, not five')
    expect(abs(df - fast.rows[60]['distance'] - 0.6) < 0.05, f'held for 0.6 m, the waist is '
           f'{df - fast.rows[60]["distance"]:.2f} m further on, not 0.6 m')

    # 4 held for 0.4, 0.8 and 1.2 m of path, each on a new beam: the waist
    # 1.1 m and 0.3 m after it is let go, and for the longest hold before.
    holds = Run(replay, 'focus_holds.keys', 600)
    x2 = holds.column('mean_x2')
    for first, released, end, further in ((10, 43, 200, (1.05, 1.15)), (210, 277, 400, (0.25, 0.35)),
                                          (410, 510, 600, None)):
        w = min(range(first, end), key=x2.__getitem__)
        held = holds.rows[released]['distance'] - holds.rows[first]['distance']
        if further is None:
            expect(w < released, f'held for {held:.2f} m, the waist is at frame {w}, after 4 was let go at {released}')
            continue
        after = holds.rows[w]['distance'] - holds.rows[released]['distance']
        expect(further[0] < after < further[1], f'held for {held:.2f} m, the waist is {after:.2f} m further on')


def phase_space(replay):
    """The quadrupole tilts the phase-space ellipse and keeps its area; the
    octupole bends it and its area grows."""
    run = Run(replay, demo('04-phase-space'), 100, dumps=(9, 40, 99))
    start, after_quad, after_oct = (run.dumps[f] for f in (9, 40, 99))
    expect(len(after_oct) == len(start), 'particles were lost: the areas are no longer comparable')
    e0, e1, e2 = (rms_emittance(b, X, XP) for b in (start, after_quad, after_oct))
    expect(abs(e1 / e0 - 1) < 1e-6, f'the quadrupole changed the horizontal area: {e0:.6e} -> {e1:.6e} m rad')
    tilt = mean(p[X] * p[XP] for p in after_quad)
    expect(tilt < 0 and abs(mean(p[X] * p[XP] for p in start)) < 0.1 * abs(tilt),
           'the quadrupole did not tilt the ellipse (x and x\' of opposite sign: the beam converging)')
    ey0, ey1, ey2 = (rms_emittance(b, Y, YP) for b in (start, after_quad, after_oct))
    # The teacher's figures, mm mrad: about 5.5 in each plane at the start,
    # more than four times that horizontally and seven times vertically after.
    for plane, first, then, grown, near in (('horizontal', e0, e2, 4, 24), ('vertical', ey0, ey2, 7, 42)):
        expect(abs(first * 1e6 / 5.5 - 1) < 0.05, f'the start-up beam\'s {plane} emittance is '
               f'{first * 1e6:.2f} mm mrad, not about 5.5')
        expect(then > grown * first and abs(then * 1e6 / near - 1) < 0.05,
               f'the octupole grew the {plane} emittance from {first * 1e6:.2f} to {then * 1e6:.2f} mm mrad, '
               f'not more than {grown} times to about {near}')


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
    matched = Run(replay, demo('05-fodo'), 1260, dumps=(7, 257))
    other = Run(replay, 'fodo_waterbag.keys', 1260)
    expect(matched.rows[10]['fodo_mode'] == 1 and other.rows[10]['fodo_mode'] == 1, 'F did not switch the FODO cell on')
    expect(matched.rows[-1]['count'] == 10000, f'the matched beam lost {10000 - matched.rows[-1]["count"]:.0f} particles')
    x2 = matched.column('mean_x2', 7, 257)
    # Within a cell the rms width goes between about 18 and 29 mm.
    narrow, wide = 1000 * math.sqrt(min(x2)), 1000 * math.sqrt(max(x2))
    expect(17 < narrow < 19 and 28 < wide < 30, f'the matched beam breathes between {narrow:.1f} and {wide:.1f} mm '
           'rms, not about 18 and 29')
    # cell_spread compares mean squares: 5 % on the rms size is 1.05 squared.
    spread = math.sqrt(cell_spread(matched, 7, 5))
    expect(spread < 1.05, f'the matched beam\'s rms size differs by a factor {spread:.3f} from cell to cell')
    for plane, pos, ang in (('horizontal', X, XP), ('vertical', Y, YP)):
        mu = phase_advance(matched.dumps[7], matched.dumps[257], pos, ang)
        expect(abs(mu - 53.6) < 0.3, f'{plane} phase advance a cell: {mu:.2f} degrees, not 53.6')
    spread = math.sqrt(cell_spread(other, 7, 5))
    expect(1.6 < spread < 1.8, f'the waterbag beam\'s rms size differs by a factor {spread:.2f} from cell to cell, '
           'not up to about 1.7')


def momentum(replay):
    """With the momentum spread on, the quadrupole focuses the low-momentum
    (red) particles first and the high-momentum (blue) ones last."""
    frames = range(90, 131, 2)
    run = Run(replay, demo('06-momentum'), 131, dumps=frames)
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
    # Each colour's own waist, in seconds after 4 is let go at frame 60: about
    # 0.53 s for red, 0.62 s for green and 0.67 s for blue.
    for (name, lo, hi), after in zip(groups, (0.53, 0.62, 0.67)):
        sizes = {f: mean(p[X] ** 2 for p in run.dumps[f] if lo <= p[P] < hi) for f in frames}
        seconds = (min(sizes, key=sizes.__getitem__) - 60) * FRAME_TIME
        expect(abs(seconds - after) < 0.03, f'the {name}-momentum particles are narrowest {seconds:.3f} s after 4 '
               f'was let go, not about {after} s')
    momenta = [p[P] for p in run.dumps[100]]
    expect(0.85 <= min(momenta) and max(momenta) < 1.15, 'momenta outside 0.85 to 1.15')


def push_strength(run, frame):
    """Space charge's push between the dumps after `frame` and the next one, as
    the change of horizontal angle per metre of path and per metre of x (fitted
    over all particles; nothing else acts then), with the beam's half-width a
    and half-height b, its largest distances from the centre, before it."""
    before, after = run.dumps[frame], run.dumps[frame + 1]
    expect(len(before) == len(after), f'particles were lost after frame {frame}: the dumps no longer pair up')
    step = run.rows[frame]['step']
    push = sum((q[XP] - p[XP]) * p[X] for p, q in zip(before, after)) / (step * sum(p[X] ** 2 for p in before))
    return push, max(abs(p[X]) for p in before), max(abs(p[Y]) for p in before)


def space_charge(replay):
    """With C the beam grows much faster than without, and soon hits the pipe.
    The push is that of an evenly filled elliptical beam: in x proportional to
    x / (a (a + b)), so it grows as the beam shrinks, whether the beam grows in
    free space or is squeezed by a quadrupole."""
    plain = Run(replay, 'free_space.keys', 420)
    charged = Run(replay, demo('07-space-charge'), 420, dumps=(10, 11, 200, 201))
    squeezed = Run(replay, 'space_charge_squeeze.keys', 72, dumps=(40, 41, 70, 71))
    expect(charged.rows[10]['space_charge_on'] == 1 and squeezed.rows[10]['space_charge_on'] == 1,
           'C did not switch space charge on')

    for run, first, then, how in ((charged, 10, 200, 'grows in free space'), (squeezed, 40, 70, 'is squeezed')):
        (g0, a0, b0), (g1, a1, b1) = push_strength(run, first), push_strength(run, then)
        expect(g0 > 0 and g1 > 0, f'while the beam {how} the push is {g0:.3e} and {g1:.3e} per metre: not outwards')
        shrinks = a1 * (a1 + b1) < a0 * (a0 + b0)
        expect((g1 > g0) == shrinks, f'while the beam {how}, a (a + b) goes from {a0 * (a0 + b0):.3e} to '
               f'{a1 * (a1 + b1):.3e} m^2 and the push from {g0:.3e} to {g1:.3e}: it does not grow as the beam shrinks')
        ratio = (g1 * a1 * (a1 + b1)) / (g0 * a0 * (a0 + b0))
        expect(abs(ratio - 1) < 1e-6, f'while the beam {how}, the push times a (a + b) changed by a factor {ratio:.4f}')
    expect(push_strength(squeezed, 70)[0] > 1.2 * push_strength(squeezed, 40)[0],
           'squeezed towards its waist, the beam is not pushed harder')

    def size(run, frame):
        return math.sqrt(run.rows[frame]['mean_x2'] + run.rows[frame]['mean_y2'])

    grown_plain = size(plain, 416) / size(plain, 4)
    grown_charged = size(charged, 208) / size(charged, 4)
    expect(grown_plain < 1.01, f'without space charge the beam\'s rms size grew {grown_plain:.4f} times in 5 m')
    expect(1.25 < grown_charged < 1.35, f'with space charge the beam\'s rms size grew {grown_charged:.3f} times in '
           '2.5 m, not about 1.3')
    expect(plain.rows[416]['count'] == 10000, 'without space charge particles were lost')
    lost = 100 * (1 - charged.rows[416]['count'] / 10000)
    expect(28 < lost < 34, f'with space charge {lost:.1f} % is lost after 5 m, not about 31 %')


def scraper(replay):
    """S puts the scraper's edge 30 mm right of the centre: every particle
    beyond it, about 7.5 % of the beam, is gone at once; the left half of the
    beam is untouched. The left arrow moves the edge in and cuts more."""
    run = Run(replay, demo('08-scraper'), 41, dumps=(4, 6, 40))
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
