"""Plays the browser build in headless chromium as a person would, and tells
the pictures apart by probing the presented frames' pixels: the caption, the
grey pipe and the white beam; holding 4 squeezes the beam; A shows the
phase-space graphs; I the ring map; F1 the key list, which Space leaves (also
when Space is tapped between two frames); the lattice file in the page's file system holds the
built-in lattice; a finger dragged sideways applies the quadrupole and the
Reset button resets; Q ends the run with the end screen; with WebGL off the
page shows the fatal line. On emulated devices (phones, a tablet, laptops,
desktops at several pixel ratios): the pipe a whole circle, legible text and
every text inside the canvas, the on-screen controls where the screen is
touched, and the pipe kept through rotations and resizes; the controls press
the keys (K, 4, two fingers, + and -), as do the main row's + and -; Tab
leaves the keys with the game; the one-file page plays from file://, the
site from file:// says what to do; the site plays offline once visited, a
new version on the server replaces the kept one, and back then forward
leaves the game running; a tab hidden between frames keeps answering. Any console error fails the test.
Called as: web_test.py <build-web folder: the site and halvex-standalone.html>"""
import glob
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

KEYS = {  # name: (KeyboardEvent.code, KeyboardEvent.key, Windows virtual-key code)
    "4": ("Digit4", "4", 0x34), "a": ("KeyA", "a", 0x41), "i": ("KeyI", "i", 0x49), "q": ("KeyQ", "q", 0x51),
    "space": ("Space", " ", 0x20), "f1": ("F1", "F1", 0x70),
    "up": ("ArrowUp", "ArrowUp", 0x26),
}
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class Game:
    def __init__(self, driver):
        self.d = driver

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def frames(self):
        return self.js("return __halvex.frames")

    def wait_frames(self, n=3):
        """Until n more frames have been presented."""
        start = self.frames()
        ws.wait_until(lambda: self.frames() >= start + n, "%d frames" % n)

    def down(self, name, modifiers=0):
        code, key, vk = KEYS[name]
        ws.key(self.d, "keyDown", code, key, vk, modifiers)

    def up(self, name, modifiers=0):
        code, key, vk = KEYS[name]
        ws.key(self.d, "keyUp", code, key, vk, modifiers)

    def tap(self, name, modifiers=0):
        self.down(name, modifiers)
        self.wait_frames()
        self.up(name, modifiers)
        self.wait_frames()

    def probe(self, call):
        return self.js("const {count, countIf, mean, spread} = __probe; return " + call)

    def until(self, call, check, what, timeout=20.0):
        """Polls a probe of the newest frame until check(value) holds; returns the value."""
        seen = []

        def ok():
            seen[:] = [self.probe(call)]
            return check(seen[0])
        try:
            ws.wait_until(ok, what, timeout)
        except AssertionError:
            raise AssertionError("%s: last %s gave %r" % (what, call, seen[0] if seen else None))
        return seen[0]


def no_console_errors(driver, where):
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    assert not errors, "%s: console errors: %r" % (where, errors)


def round_beam(g):
    sx, sy, n = g.until("spread(640, 360, 320)", lambda v: v[2] >= 50, "a beam")
    assert 1 / 1.25 < sx / sy < 1.25, "the beam is not round: %.1f x %.1f" % (sx, sy)


def play(url):
    with ws.browser() as (driver, downloads):
        ws.open_game(driver, url)
        g = Game(driver)
        g.js("__halvex.keep = 8")
        g.wait_frames()

        # The caption top left; the pipe's grey rim a ring filling the height
        # (1280x720 takes the compact placement: the disc the texts leave
        # free, centred at (680, 360)), grey at its four sides and none in the
        # square inside it (a filled disc has both); a round white beam inside it.
        g.until("mean(0, 0, 300, 20)", lambda v: v > 0.02, "the caption")
        sides = [g.probe("count(0x808080, %d, %d, 20, 20)" % box) for box in
                 ((312, 350), (1024, 350), (670, 0), (670, 700))]
        assert min(sides) > 20, "the pipe rim is not grey on all four sides: %r" % sides
        rim = sum(sides)
        inside = g.probe("count(0x808080, 450, 130, 460, 460)")
        assert inside == 0, "the pipe is filled: %d grey pixels inside the rim" % inside
        round_beam(g)
        print("free space: caption, pipe rim (%d grey pixels), round beam" % rim)

        # The lattice file in the in-memory file system, beside the program,
        # holds the built-in lattice byte for byte.
        written = bytes(g.js("return Array.from(Module.FS.readFile('/home/web_user/orvel_sp.txt'))"))
        with open(os.path.join(SOURCE, "data", "orvel_sp.txt"), "rb") as f:
            assert written == f.read(), "orvel_sp.txt in the page's file system differs from the built-in lattice"
        print("lattice file: orvel_sp.txt written beside the program, %d bytes as built in" % len(written))

        # F1: the key list in cyan and no beam; Space pressed and let go
        # before the next frame is still seen, and leaves the page.
        g.down("f1")
        cyan = g.until("count(0x00FFFF, 100, 110, 700, 400)", lambda v: v > 200, "the help page's key list")
        g.up("f1")
        assert g.probe("mean(800, 200, 300, 300)") < 0.001, "the beam is drawn on the help page"
        # Two pumps see F1 let go (the first still sees it, as a key let go
        # between pumps); the wait for Space, which presents nothing, follows.
        pump = g.js("return Module.halvex.lastPump")
        for _ in range(2):
            pump = ws.wait_until(lambda: g.js("return Module.halvex.lastPump") > pump and
                                 g.js("return Module.halvex.lastPump"), "a pump")
        # What the browser shows meanwhile is still the page, not a cleared canvas.
        ws.screenshot_to_probe(driver)
        shown = g.probe("count(0x00FFFF, 100, 110, 700, 400)")
        ws.clear_screenshot(driver)
        assert shown > 200, "the help page is not what the browser shows while it waits (%d cyan pixels)" % shown
        g.down("space")
        g.up("space")
        g.until("count(0x00FFFF, 100, 110, 700, 400)", lambda v: v == 0, "the help page to go")
        round_beam(g)
        print("help: key list (%d cyan pixels); a quick Space left it" % cyan)

        # Holding 4 focuses one plane and defocuses the other; the poles show.
        g.down("4")
        sx, sy, _ = g.until("spread(640, 360, 320)", lambda v: v[2] >= 50 and (v[0] / v[1] > 1.4 or v[1] / v[0] > 1.4),
                            "the beam to change shape while 4 is held")
        poles = g.probe("count(0xFF3333, 0, 0, 1280, 720)")
        g.up("4")
        assert poles > 100, "no north pole faces while 4 was held (%d)" % poles
        print("key 4: beam %.1f x %.1f px, pole faces shown" % (sx, sy))

        # I: the ring map in purple; I again leaves it.
        g.tap("space")
        g.tap("i")
        purple = g.until("count(0x800080, 0, 0, 1280, 720)", lambda v: v > 100, "the ring map")
        g.tap("i")
        g.until("count(0x800080, 0, 0, 1280, 720)", lambda v: v == 0, "the ring map to go")
        print("lattice: ring map (%d purple pixels), left again" % purple)

        # A: the phase-space graphs' vertical axes, in the boxes the compact
        # placement gives them left and right of the pipe, and points in the graph.
        g.tap("a")
        g.until("count(0x808080, 175, 344, 10, 175) + count(0x808080, 1095, 360, 10, 175)", lambda v: v >= 300,
                "the phase-space axes")
        points = g.until("count(0xFFFFFF, 0, 360, 427, 360)", lambda v: v > 50, "points in the graph")
        print("phase space: axes and %d points" % points)

        # No browser action for the keys the program read.
        unprevented = g.js("return __halvex.unprevented")
        assert not unprevented, "the browser also acted on " + repr(unprevented)

        # A smaller window: the canvas's drawable follows it, and the views with it.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 960, "height": 540, "deviceScaleFactor": 1, "mobile": False})
        ws.wait_until(lambda: g.js("return __probe.latest().w === 960 && __probe.latest().h === 540"),
                      "a 960x540 frame")
        g.tap("a")
        g.tap("space")  # a new round beam
        g.until("mean(0, 0, 300, 20)", lambda v: v > 0.02, "the caption after the resize")
        sx, sy, n = g.until("spread(480, 270, 240)", lambda v: v[2] >= 50, "the beam after the resize")
        assert 1 / 1.25 < sx / sy < 1.25, "the beam is not round and centred after the resize: %.1f x %.1f" % (sx, sy)
        print("resize: 960x540 frames, caption and a round beam at the new centre")

        # The canvas's box changing with no window resize (a layout settling):
        # the drawable follows it all the same, and is not shown stretched: a
        # 960x270 box at a pixel ratio of 1 takes a drawable of its own size.
        g.js("Module.canvas.style.height = '50vh'")
        ws.wait_until(lambda: g.js("return __probe.latest().w === 960 && __probe.latest().h === 270"),
                      "a 960x270 frame after the canvas alone shrank to 960x270")
        g.js("Module.canvas.style.height = ''")
        ws.wait_until(lambda: g.js("return __probe.latest().w === 960 && __probe.latest().h === 540"),
                      "a 960x540 frame again")
        print("canvas box: the drawable followed the canvas alone")

        # Q: the run ends and the end screen offers another.
        g.down("q")
        ws.wait_until(lambda: g.js("return !document.getElementById('screen').hidden"), "the end screen")
        message = g.js("return document.getElementById('message').textContent")
        assert message == "Halvex has ended.", message
        assert g.js("return !document.getElementById('again').hidden"), "no way to play again"
        print("Q: end screen with Play again")
        no_console_errors(driver, "the game")


# The touch check's drag and loss, seen in every presented frame: the finger
# put down on the canvas, the frames in which the quadrupole acted (its pole
# faces drawn: the first, the last, how many) and the first frame since the
# finger went down with the beam loss readout, by their numbers.
LOSS_READOUT = ("(r, g, b) => r > 200 && g < 60 && b < 60", "1050, 126, 230, 20")
LOSS_FRAMES = 120
TOUCH_WATCH = """
const t = window.__touch = {downs: 0, kicks: 0, firstKick: 0, lastKick: 0, lossAt: 0};
Module.canvas.addEventListener('pointerdown', () => t.downs++);
const present = Module.onPresent;
Module.onPresent = (gl) => {
  present(gl);
  const f = __probe.latest();
  if (__probe.count(0xFF3333, 0, 0, f.w, f.h) > 100) {
    if (!t.kicks++) t.firstKick = f.number;
    t.lastKick = f.number;
  }
  if (t.downs && !t.lossAt && __probe.countIf(%s, %s) > 20) t.lossAt = f.number;
};
""" % LOSS_READOUT
# The Reset button's label: its own dark red, white in the frame it is
# pressed in (and in one whose beam is lost completely). Pressed, the program
# also moves the pointer to the screen's centre, a move that waits in the
# page's queue for the next frame. The frame it is pressed in, and the frame
# after it, the reset beam's first, as the probes read it, whenever they
# come: __reset.after.
RESET_LABEL = "1050, 148, 120, 24"
RESET_RED = "(r, g, b) => r > g + 60 && r > b + 60"
RESET_WATCH = """
const r = window.__reset = {pressed: 0, after: null};
const present = Module.onPresent, pointer = Module.halvex.tables.events.pointer;
Module.onPresent = (gl) => {
  present(gl);
  if (r.after) return;
  const f = __probe.latest();
  if (r.pressed) {
    r.after = {red: __probe.countIf(%s, %s), loss: __probe.countIf(%s, %s), spread: __probe.spread(640, 360, 320)};
    return;
  }
  const centred = Module.halvex.queue.some((e) => e[0] === pointer && e[1] === f.w >> 1 && e[2] === f.h >> 1);
  if (centred && __probe.countIf((r, g, b) => r > 200 && g > 200 && b > 200, %s) > 20) r.pressed = f.number;
};
""" % ((RESET_RED, RESET_LABEL) + LOSS_READOUT + (RESET_LABEL,))


def reset_pressed(g, press):
    """Watches every frame from before press() on; the record of the frame
    after the one with the Reset button pressed."""
    g.js(RESET_WATCH)
    press()
    return ws.wait_until(lambda: g.js("return __reset.after"),
                         "a frame with the Reset button pressed, and one after it")


def touch(url):
    with ws.browser(touch=True) as (driver, downloads):
        ws.open_game(driver, url)
        g = Game(driver)
        g.js("__halvex.keep = 2")
        # The on-screen controls, shown by themselves on a touch screen, hidden
        # with the Controls button: the game fills the window again.
        g.js("document.getElementById('show-controls').click()")
        ws.wait_until(lambda: g.js("return __probe.latest() && __probe.latest().w === 1280"), "a 1280x720 frame")
        # The Reset button is shown on a touch screen only.
        red = "countIf(%s, %s)" % (RESET_RED, RESET_LABEL)
        g.until(red, lambda v: v > 20, "the Reset button")
        # A finger dragged sideways: each frame's movement kicks the beam
        # with the quadrupole, which squeezes it in one plane. Each step of the
        # drag waits for the frame the game applied it in (its pole faces
        # drawn), so no two steps share a frame and none is missed however
        # the browser's frames and the finger's events interleave.
        round_beam(g)
        g.js(TOUCH_WATCH)
        x, most = 900, 1.0
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": 600}]})
        # The finger put down before it moves: a move in the same frame is no drag.
        ws.wait_until(lambda: g.js("return __touch.downs === 1 && Module.halvex.queue.length === 0"),
                      "the finger put down to reach the game")
        g.wait_frames(1)
        for kicks in range(1, 41):
            x -= 10
            driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                   {"type": "touchMove", "touchPoints": [{"x": x, "y": 600}]})
            ws.wait_until(lambda: g.js("return __touch.kicks") >= kicks, "the drag's step %d in a frame" % kicks)
            sx, sy, n = g.probe("spread(640, 360, 320)")
            if n >= 50:
                most = max(most, sx / sy, sy / sx)
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        kicks = g.js("return __touch.kicks")
        assert kicks == 40, "40 steps of the drag were applied in %d frames" % kicks
        assert most > 1.4, "a sideways drag did not change the beam's shape (widest ratio %.2f)" % most
        # Squeezed that hard, the beam loses particles to the pipe: the loss
        # readout, not there before the drag, is drawn during it or within a
        # few frames of its end. It is looked for in every frame since the
        # finger went down, not in the newest when the drag is over: the
        # beam's step is the frame's time, so in long frames the kicks are
        # strong enough to lose the whole beam, which a new one replaces at
        # once, and the readout goes with it.
        first, last = g.js("return [__touch.firstKick, __touch.lastKick]")
        ws.wait_until(lambda: g.js("return __touch.lossAt > 0 || __halvex.frames > %d" % (last + LOSS_FRAMES)),
                      "the beam loss readout or %d frames after the drag" % LOSS_FRAMES, timeout=300)
        at = g.js("return __touch.lossAt")
        assert at, "no beam loss readout within %d frames of the drag" % LOSS_FRAMES
        assert first < at <= last + LOSS_FRAMES, \
            "the beam loss readout showed in frame %d, the drag's frames %d to %d" % (at, first, last)
        # The pointer on Reset (no press is needed) brings a whole new beam:
        # the frame after the one the button is pressed in holds the reset
        # beam, round, with the loss readout gone and the label its own red
        # again, the pointer moved off it. Read from that frame itself, not
        # the newest: a beam lost completely is replaced by the same beam
        # without any Reset.
        after = reset_pressed(g, lambda: driver.execute_cdp_cmd(
            "Input.dispatchMouseEvent", {"type": "mouseMoved", "x": 1070, "y": 158}))
        def new_beam(after, how):
            sx, sy, n = after["spread"]
            assert after["loss"] == 0, "the beam loss readout is still there after %s: %r" % (how, after)
            assert after["red"] > 20, "the Reset label is not its own red after %s: %r" % (how, after)
            assert n >= 50 and 1 / 1.25 < sx / sy < 1.25, "no round beam after %s: %r" % (how, after)
        new_beam(after, "the pointer on Reset")
        # A tap on it as a finger does the same: the finger is still down when
        # the program moves the pointer off the button, and neither that move
        # nor the finger's own reports until it lifts are a drag on the new beam.
        def tap():
            for kind, points in (("touchStart", [{"x": 1070, "y": 158}]), ("touchEnd", [])):
                driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
                g.wait_frames(2)
        new_beam(reset_pressed(g, tap), "a tap on Reset")
        print("touch: Reset button shown; a sideways drag squeezed the beam (ratio %.1f), the loss readout in its "
              "frame %d of %d; Reset brought a new beam, a tap on it pressed it" % (most, at - first, last - first))
        no_console_errors(driver, "the touch screen run")


def without_webgl(url):
    with ws.browser(webgl=False) as (driver, downloads):
        driver.get(url + "halvex.html")
        ws.wait_until(lambda: driver.execute_script("return !document.getElementById('again').hidden"),
                      "the end screen without WebGL")
        report = driver.execute_script("return document.getElementById('report').textContent")
        assert report == "[FATAL ERROR] Can't Create A GL Rendering Context.", repr(report)
        advice = driver.execute_script("return document.getElementById('advice').textContent")
        assert "another browser" in advice and "hardware acceleration" in advice, repr(advice)
        print("no WebGL: the page shows %r and what to try" % report)
        no_console_errors(driver, "the run without WebGL")


# ---- devices ------------------------------------------------------------------

# Probes on the newest kept frame for the device checks: the pipe's rim (the
# distance from the view's centre to the first rim-grey pixel along 72 rays,
# -1 where a ray finds none inside the frame), the caption's first line (its
# highest and lowest lit rows), and lit pixels on the frame's right edge.
DEVICE_PROBES = """
window.__device = {
  rim: () => {
    // Rays from a centre, moved to the middle of where they met the rim until
    // it settles: a compact layout may put the view anywhere.
    const f = __probe.latest();
    const grey = (x, y) => {
      const p = ((f.h - 1 - y) * f.w + x) * 4;
      return f.px[p] === 128 && f.px[p + 1] === 128 && f.px[p + 2] === 128;
    };
    // Starting from the middle of every grey pixel above the hint.
    let cx = f.w >> 1, cy = f.h >> 1, radii = [], gx = 0, gy = 0, gn = 0;
    for (let y = 0; y < f.h * 0.94; y++) for (let x = 0; x < f.w; x++) if (grey(x, y)) { gx += x; gy += y; gn++; }
    if (gn) { cx = Math.round(gx / gn); cy = Math.round(gy / gn); }
    for (let pass = 0; pass < 12; pass++) {
      radii = [];
      let sx = 0, sy = 0, n = 0;
      for (let k = 0; k < 72; k++) {
        const a = k * Math.PI / 36;
        let found = -1;
        for (let r = 4; ; r++) {
          const x = Math.round(cx + r * Math.cos(a)), y = Math.round(cy + r * Math.sin(a));
          if (x < 0 || y < 0 || x >= f.w || y >= f.h) break;
          if (grey(x, y)) { found = r; sx += x; sy += y; n++; break; }
        }
        radii.push(found);
      }
      if (n < 36) break;
      const nx = Math.round(sx / n), ny = Math.round(sy / n);
      if (nx === cx && ny === cy) break;
      cx = nx;
      cy = ny;
    }
    return {w: f.w, h: f.h, radii: radii, cx: cx, cy: cy};
  },
  caption: () => {
    const f = __probe.latest(), w = Math.min((f.w >> 1) - 8, 480);
    let top = -1, bottom = -1;
    for (let y = 0; y < f.h; y++) {
      let lit = false;
      for (let x = 0; x < w && !lit; x++) {
        const p = ((f.h - 1 - y) * f.w + x) * 4;
        lit = f.px[p] > 200 && f.px[p + 1] > 200 && f.px[p + 2] > 200;  // white, not the grey rim
      }
      if (lit && top < 0) top = y;
      if (lit) bottom = y;
      else if (top >= 0) break;
    }
    return [top, bottom];
  },
  rightEdge: () => {
    const f = __probe.latest();
    let n = 0;
    for (let y = 0; y < f.h / 3; y++) {
      const p = ((f.h - 1 - y) * f.w + f.w - 1) * 4;
      if (f.px[p] + f.px[p + 1] + f.px[p + 2] > 150) n++;
    }
    return n;
  },
};
"""

# name, CSS width and height, device pixel ratio, mobile with a touch screen
VIEWPORTS = [
    ("phone portrait", 390, 844, 3, True),
    ("phone landscape", 844, 390, 3, True),
    ("tablet", 1180, 820, 2, True),
    ("laptop at 2", 1440, 900, 2, False),
    ("laptop at 1.25", 1536, 864, 1.25, False),
    ("desktop", 1920, 1080, 1, False),
    ("4K desktop", 2560, 1440, 1.5, False),
]

# A control for every key of the key table with a label, by the name
# halvex-replay's scripts give it, Save (Ctrl+S) and Demos.
CONTROL_KEYS = {row["name"] for row in ws.key_tables()["keys"] if row["label"]} | {"CTRL+S", "DEMOS"}
# The visitor's controls, shown first on a touch screen, the rest behind More.
VISITOR = ["4", "5", "2", "3", "SPACE", "SHIFT", "PAUSE"]


def canvas_box(g):
    return g.js("const r = Module.canvas.getBoundingClientRect();"
                "return [r.left, r.top, r.width, r.height, innerWidth, innerHeight]")


def whole_circle(g, where):
    """The pipe's rim is a whole circle inside the frame (72 rays from the
    view's centre find it at one radius), filling most of its height (three
    quarters) on a wide frame, where the texts keep to the corners (a 960x540
    frame takes the compact placement, whose disc the texts leave free), at
    least a quarter of it where the compact layout leaves the texts room on a
    narrower one; returns the frame's size."""
    seen = {}

    def round_rim():
        rim = g.js("return __probe.latest() ? __device.rim() : null")
        if not rim:
            return False
        seen.update(rim)
        # A text drawn over the rim may hide it from a ray or two; a pipe cut
        # by the frame's edge or squashed misses whole arcs or varies.
        radii = [r for r in seen["radii"] if r > 0]
        if len(radii) < len(seen["radii"]) - 3:
            return False
        # The fixed placement: at least 540 texels high and 16:10.
        wide = seen["h"] * 16 <= seen["w"] * 10 and seen["h"] >= 540 * page_scale(g)
        return max(radii) <= 1.03 * min(radii) + 1 and 2.04 * max(radii) <= seen["h"] and \
            2 * min(radii) >= (0.75 if wide else 0.25) * seen["h"]
    try:
        ws.wait_until(round_rim, "a round pipe inside the frame")
    except AssertionError:
        raise AssertionError("%s: the pipe's rim is not a whole circle in the %dx%d frame: radii %r"
                             % (where, seen.get("w", 0), seen.get("h", 0), seen.get("radii")))
    return seen["w"], seen["h"]


def device_views(url):
    """Each device of the table, freshly loaded: the drawable's size, the
    pipe, the caption's size on the screen, the canvas and every text inside
    the viewport, the on-screen controls where the screen is touched, and the
    drag hint on the first visit with one."""
    figures = []
    with ws.browser() as (driver, downloads):
        g = Game(driver)
        for name, width, height, ratio, touch in VIEWPORTS:
            ws.emulate(driver, width, height, ratio, mobile=touch, touch=touch)
            ws.open_game(driver, url)
            # The hint that a drag applies the quadrupole: on the first touch
            # screen's visit only (the devices share one browser profile).
            hint = g.js("return !document.getElementById('drag-hint').hidden")
            g.js(DEVICE_PROBES)
            g.wait_frames(40)
            times = g.js("return __halvex.times.slice(-40)")
            intervals = sorted(b - a for a, b in zip(times, times[1:]))
            g.js("__halvex.keep = 1")
            g.wait_frames(2)
            w, h = whole_circle(g, name)
            left, top, cw, ch, vw, vh = canvas_box(g)
            assert left >= 0 and top >= 0 and left + cw <= vw + 0.5 and top + ch <= vh + 0.5, \
                "%s: the canvas %r lies outside the %dx%d viewport" % (name, (left, top, cw, ch), vw, vh)
            assert abs(cw / ch - w / h) < 0.01, "%s: a %dx%d drawable shown in a %.0fx%.0f box" % (name, w, h, cw, ch)
            # The caption: the page's own heading where the page shows the
            # game's texts (a phone or a tablet), else drawn in the frame.
            if g.js("return !!Module.pageShowsTexts"):
                caption = g.js("return parseFloat(getComputedStyle(document.getElementById('page-heading')).fontSize)")
                assert caption >= 14, "%s: the page's heading is %.1f CSS px" % (name, caption)
            else:
                first, last = g.js("return __device.caption()")
                caption = (last - first + 1) * ch / h
                portrait = height > width
                assert caption >= (9.5 if portrait else 13.5), "%s: the caption is %.1f CSS px tall" % (name, caption)
            assert g.js("return __device.rightEdge()") == 0, "%s: a text runs off the frame's right edge" % name
            controls = g.js("""return Array.from(document.querySelectorAll('button[data-key]')).map((b) => {
                const r = b.getBoundingClientRect();
                return [b.dataset.key, b.getAttribute('aria-label') || '', r.left, r.top, r.width, r.height];
            })""")
            assert {c[0] for c in controls} == CONTROL_KEYS, "%s: controls for %r" % (name, sorted(c[0] for c in controls))
            shown = [c for c in controls if c[4] > 0]
            assert hint == (name == VIEWPORTS[0][0]), "%s: the drag hint %s" % (name, "shown" if hint else "not shown")
            for key, label, x, y, bw, bh in controls:
                assert label, "%s: the %s control has no accessible name" % (name, key)
            if touch:
                assert sorted(c[0] for c in shown) == sorted(VISITOR), "%s: on a touch screen %r shown" % (
                    name, sorted(c[0] for c in shown))
                for key, label, x, y, bw, bh in shown:
                    assert bw >= 44 and bh >= 44, "%s: the %s control is %.0fx%.0f CSS px" % (name, key, bw, bh)
                    assert x >= 0 and y >= 0 and x + bw <= vw and y + bh <= vh, "%s: %s is off the screen" % (name, key)
                    assert x + bw <= left or x >= left + cw or y + bh <= top or y >= top + ch, \
                        "%s: the %s control covers the game" % (name, key)
            else:
                assert not shown, "%s: controls shown with no touch screen" % name
            line = g.js("const t = document.getElementById('turn'), r = t.getBoundingClientRect();"
                        "return [r.top, r.bottom, !t.hidden]")
            assert not line[2] or line[0] >= top + ch and line[1] <= vh, "%s: the line asking to turn is off" % name
            median = intervals[len(intervals) // 2]
            figures.append((name, w, h, caption, median))
            print("%s (%dx%d CSS px at %g): drawable %dx%d, caption %.1f CSS px, frame interval median %.1f ms"
                  % (name, width, height, ratio, w, h, caption, median))
            no_console_errors(driver, name)
    return figures


def rotations(url):
    """One page through rotations and resizes, the help page up for one of
    them: the pipe stays a whole circle, and the help page is drawn again at
    the new size."""
    with ws.browser() as (driver, downloads):
        g = Game(driver)
        ws.emulate(driver, 844, 390, 3, mobile=True, touch=True)
        ws.open_game(driver, url)
        g.js(DEVICE_PROBES)
        g.js("__halvex.keep = 1")
        for name, width, height, ratio, touch in [VIEWPORTS[0], VIEWPORTS[1], VIEWPORTS[2], VIEWPORTS[5], VIEWPORTS[3]]:
            ws.emulate(driver, width, height, ratio, mobile=touch, touch=touch)
            whole_circle(g, "after turning or resizing to the " + name)
        # The help page up while the phone turns: drawn again at the new size
        # (the game's own page: a page opened with no touch screen).
        ws.emulate(driver, 844, 390, 3, mobile=True, touch=False)
        ws.open_game(driver, url)
        g.js(DEVICE_PROBES)
        g.js("__halvex.keep = 1")
        whole_circle(g, "back on the phone in landscape")
        g.down("f1")
        g.until("count(0x00FFFF, 100, 110, 500, 400)", lambda v: v > 200, "the help page")
        g.up("f1")
        landscape = g.js("return Module.canvas.height")
        ws.emulate(driver, 390, 844, 3, mobile=True, touch=False)
        g.until("[__probe.latest().h, Module.canvas.height, count(0x00FFFF, 100, 110, 500, 400)]",
                lambda v: v[0] == v[1] != landscape and v[2] > 200, "the help page drawn again after turning the phone")
        g.tap("space")
        w, h = whole_circle(g, "after leaving the help page in portrait")
        print("rotations and resizes: the pipe stayed a whole circle; the help page was redrawn (now %dx%d)" % (w, h))
        no_console_errors(driver, "rotations")


def pole_faces(g):
    return g.probe("count(0xFF3333, 0, 0, __probe.latest().w, __probe.latest().h)")


def beam_shape(g):
    """rms x, rms y and the 99th-percentile radius over the rms radius of the
    beam's white pixels: about 1.4 for a K-V beam (uniform in an ellipse),
    over 2 for a Gaussian one. Only the pixels inside the pipe count (rim-grey
    pixels on all four sides along their row and column), wherever the
    layout puts it."""
    return g.js("""
        const f = __probe.latest(), pts = [], at = (x, y) => ((f.h - 1 - y) * f.w + x) * 4;
        const rowMin = new Int32Array(f.h).fill(f.w), rowMax = new Int32Array(f.h).fill(-1);
        const colMin = new Int32Array(f.w).fill(f.h), colMax = new Int32Array(f.w).fill(-1);
        for (let y = 0; y < f.h; y++)
          for (let x = 0; x < f.w; x++) {
            const p = at(x, y);
            if (f.px[p] !== 128 || f.px[p + 1] !== 128 || f.px[p + 2] !== 128) continue;
            rowMin[y] = Math.min(rowMin[y], x), rowMax[y] = Math.max(rowMax[y], x);
            colMin[x] = Math.min(colMin[x], y), colMax[x] = Math.max(colMax[x], y);
          }
        for (let y = 0; y < f.h; y++)
          for (let x = rowMin[y] + 1; x < rowMax[y]; x++) {
            const p = at(x, y);
            if (colMin[x] < y && y < colMax[x] && f.px[p] > 200 && f.px[p + 1] > 200 && f.px[p + 2] > 200)
              pts.push([x, y]);
          }
        if (pts.length < 200) return [0, 0, 0];
        const mx = pts.reduce((a, p) => a + p[0], 0) / pts.length, my = pts.reduce((a, p) => a + p[1], 0) / pts.length;
        const sx = Math.sqrt(pts.reduce((a, p) => a + (p[0] - mx) ** 2, 0) / pts.length);
        const sy = Math.sqrt(pts.reduce((a, p) => a + (p[1] - my) ** 2, 0) / pts.length);
        const radii = pts.map((p) => Math.hypot((p[0] - mx) / sx, (p[1] - my) / sy)).sort((a, b) => a - b);
        return [sx, sy, radii[Math.floor(radii.length * 0.99)] / Math.SQRT2];
    """)


class Fingers:
    """Fingers on the touch screen, each on a control found by its data-key;
    a control behind More is pressed with More open, closed again as the
    finger lifts, so the game box is as large as before."""

    def __init__(self, g):
        self.g, self.down, self.opened = g, {}, set()

    def centre(self, finger, key):
        find = "const b = document.querySelector('button[data-key=\"' + arguments[0] + '\"]'), r = b.getBoundingClientRect();"
        if not self.g.js(find + "return r.width > 0", key):
            self.g.js("document.getElementById('more').click()")
            ws.wait_until(lambda: self.g.js(find + "return r.width > 0", key), "the %s control after More" % key)
            self.opened.add(finger)
        return self.g.js(find + "return [r.left + r.width / 2, r.top + r.height / 2]", key)

    def send(self, kind):
        points = [{"x": x, "y": y, "id": i} for i, (x, y) in self.down.items()]
        self.g.d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def press(self, finger, key):
        self.down[finger] = self.centre(finger, key)
        self.send("touchStart")

    def lift(self, finger):
        del self.down[finger]
        self.send("touchEnd")
        if finger in self.opened:
            self.opened.discard(finger)
            self.g.js("document.getElementById('more').click()")

    def tap(self, key):
        self.press(9, key)
        self.g.wait_frames(1)
        self.lift(9)
        self.g.wait_frames(3)


def page_scale(g):
    """The page's scale k for the canvas's box as it stands."""
    return ws.expected_scale(*g.js("return [devicePixelRatio, Module.canvas.getBoundingClientRect().height]"))


def speed_text(g, lattice, k):
    """The pixels of the lattice mode's "Simulation speed" line, one a texel:
    the second of the lattice texts, whose block starts at lattice (its
    left and top in device px), 20 texels below the first."""
    return g.js("""
        const [x0, top, k] = arguments, f = __probe.latest(), out = [];
        for (let y = top + 17 * k; y < top + 28 * k; y += k)
          for (let x = x0; x < x0 + 160 * k && x < f.w; x += k) {
            const p = ((f.h - 1 - y) * f.w + x) * 4;
            out.push(f.px[p] === 255 && f.px[p + 1] === 255 && f.px[p + 2] === 255 ? 1 : 0);
          }
        return out.join('');
    """, lattice[0], lattice[1], k)


def touch_controls(url):
    """On a phone in landscape: the controls press the keys a keyboard would.
    K makes a K-V beam (after G's Gaussian one), holding 4 squeezes the beam
    with its poles shown and letting go takes them away, 4 and 5 held by two
    fingers cancel, + doubles the speed (keypad - halves it back), the main
    row's + and - (the = key, with or without Shift) act as the keypad's,
    Keys opens the key list and Space leaves it, and Save downloads a picture;
    after Tab the keyboard still drives the game."""
    with ws.browser() as (driver, downloads):
        g = Game(driver)
        ws.emulate(driver, 844, 390, 3, mobile=True, touch=True)
        ws.open_game(driver, url)
        g.js("__halvex.keep = 1")
        f = Fingers(g)

        f.tap("G")
        ws.wait_until(lambda: beam_shape(g)[2] > 1.8, "a Gaussian beam after G")
        f.tap("K")
        kv = None

        def kv_beam():
            nonlocal kv
            kv = beam_shape(g)
            return 0 < kv[2] < 1.6
        ws.wait_until(kv_beam, "a K-V beam after tapping K (last %r)" % (kv,))
        print("touch: G made a Gaussian beam, the K control a K-V one (tail ratio %.2f)" % kv[2])

        f.press(1, "4")
        ws.wait_until(lambda: pole_faces(g) > 50, "the quadrupole's poles while 4 is held")
        sx, sy, _ = ws.wait_until(lambda: (lambda s: s if s[1] > 0 and max(s[0] / s[1], s[1] / s[0]) > 1.3 else None)(
            beam_shape(g)), "the beam squeezed while 4 is held")
        f.press(2, "5")
        ws.wait_until(lambda: pole_faces(g) == 0, "4 and 5 held by two fingers to cancel")
        f.lift(2)
        ws.wait_until(lambda: pole_faces(g) > 50, "the poles again with 5 let go and 4 still held")
        f.lift(1)
        ws.wait_until(lambda: pole_faces(g) == 0, "the poles to go when 4 is let go")
        print("touch: holding 4 squeezed the beam (%.0f x %.0f px), 4 and 5 held at once cancelled, letting go stopped"
              % (sx, sy))

        # The speed, as lattice mode writes it.
        k = page_scale(g)
        g.js("__probe.before = __probe.latest()")
        g.tap("i")
        lattice = ws.new_text(driver, "__probe.before", k, "the lattice texts")
        ws.wait_until(lambda: "1" in speed_text(g, lattice, k), "the speed line")
        g.wait_frames(3)
        one = speed_text(g, lattice, k)
        f.tap("ADD")
        ws.wait_until(lambda: speed_text(g, lattice, k) != one, "the speed to change after +")
        two = speed_text(g, lattice, k)
        steps = [("keypad -", ("NumpadSubtract", "-", 0x6D, 0), one), ("main-row =", ("Equal", "=", 0xBB, 0), two),
                 ("main-row -", ("Minus", "-", 0xBD, 0), one), ("Shift and =", ("Equal", "+", 0xBB, 8), two),
                 ("the - control", None, one)]
        for what, event, expected in steps:
            if event:
                ws.key(driver, "keyDown", *event)
                g.wait_frames(2)
                ws.key(driver, "keyUp", *event)
            else:
                f.tap("SUBTRACT")
            ws.wait_until(lambda: speed_text(g, lattice, k) == expected, "the speed after " + what)
        print("touch: + doubled the speed and keypad - halved it back; main-row =, Shift+= and - acted as the keypad's")

        # Keys (F1) shows the key list, a panel of the page on a phone, which
        # Space leaves; Save (Ctrl+S) downloads the picture.
        g.tap("i")
        f.tap("F1")
        panel = "return !document.getElementById('keys-panel').hidden"
        ws.wait_until(lambda: g.js(panel), "the key list after the Keys control")
        g.tap("space")
        ws.wait_until(lambda: not g.js(panel), "the key list to go after Space")
        f.tap("CTRL+S")
        ws.wait_until(lambda: glob.glob(os.path.join(downloads, "Halvex_[0-9]*.png")), "the picture after Save")
        print("touch: Keys showed the key list and Space left it; Save downloaded the picture")

        # Tab does not take the keyboard from the game.
        ws.key(driver, "keyDown", "Tab", "Tab", 0x09)
        ws.key(driver, "keyUp", "Tab", "Tab", 0x09)
        g.down("4")
        ws.wait_until(lambda: pole_faces(g) > 50, "4 to act after Tab")
        g.up("4")
        unprevented = g.js("return __halvex.unprevented")
        assert "Tab" not in unprevented, "Tab was left to the browser"
        print("keys: after Tab, 4 still applied the quadrupole")
        no_console_errors(driver, "the touch controls")


def standalone(path):
    """The one-file page opened from a file: it plays."""
    with ws.browser() as (driver, downloads):
        driver.get("file://" + path)
        ws.wait_until(lambda: driver.execute_script("return typeof Module === 'object' && !!Module.halvex"),
                      "the standalone page to start")
        driver.execute_script(ws.PAGE_HOOK)
        g = Game(driver)
        g.js(DEVICE_PROBES)
        g.js("__halvex.keep = 1")
        whole_circle(g, "the standalone page")
        round_beam(g)
        print("standalone: %s (%d bytes) played from file://" % (os.path.basename(path), os.path.getsize(path)))
        no_console_errors(driver, "the standalone page")


def site_from_file(folder):
    """The three-file site opened from a file cannot load its WebAssembly: the
    page says so, never stays at "Loading", links the one-file page in one
    unbroken piece and offers no button (a reload cannot help)."""
    with ws.browser() as (driver, downloads):
        driver.get("file://" + os.path.join(folder, "halvex.html"))
        ws.wait_until(lambda: driver.execute_script("return !document.getElementById('screen').hidden && "
                                                    "document.querySelector('#advice a')"), "the failure screen")
        said, text, lines, href, buttons = driver.execute_script("""
            const a = document.querySelector('#advice a');
            const text = (id) => document.getElementById(id).textContent;
            return [text('message') + ' ' + text('advice'), a.textContent, a.getClientRects().length, a.href,
                    Array.from(document.querySelectorAll('#screen button')).filter((b) => b.offsetWidth > 0).length];
        """)
        assert "could not load" in said, said
        assert text == "halvex-standalone.html" and lines == 1, "the link %r is drawn in %d pieces" % (text, lines)
        assert href == "file://" + os.path.join(folder, "halvex-standalone.html"), href
        assert buttons == 0, "%d buttons on the failure screen opened from a file" % buttons
        print("site from file://: %r, one link, no button" % said)


def hidden_between_frames(url):
    """The tab hidden while the browser still runs animation frames, as it can
    for a frame or two while leaving for another page: the page keeps
    answering and the game runs on when shown again. (The frame's pacing wait
    reads the program's clock, which leaves out hidden time; a clock that
    stood still there would hold the tab for good.)"""
    with ws.browser() as (driver, downloads):
        # A tab that stops answering fails here, not after the driver's 300 s.
        driver.set_page_load_timeout(60)
        ws.open_game(driver, url)
        g = Game(driver)
        for hidden in ("true", "false"):
            driver.execute_script("Object.defineProperty(document, 'hidden', {get: () => %s, configurable: true});"
                                  "document.dispatchEvent(new Event('visibilitychange'))" % hidden)
            g.wait_frames(10)
        assert driver.execute_script("return document.getElementById('screen').hidden"), "the game ended"
        g.js("__halvex.keep = 1")
        g.wait_frames(2)
        round_beam(g)
        print("hidden between frames: the page kept answering, and the game went on once shown")
        no_console_errors(driver, "the tab hidden between frames")


def offline_and_history(folder):
    """Served once, the site plays again with the server gone (its service
    worker kept it), and a new version on the server is what the next visit
    plays and keeps; back then forward leaves the game running. On a copy of
    the site, which the test changes."""
    site = tempfile.mkdtemp(prefix="halvex-site-")
    shutil.copytree(folder, site, dirs_exist_ok=True)
    server = ws.Server(site)
    try:
        with ws.browser() as (driver, downloads):
            driver.get(server.url + "icons/halvex-48.png")
            ws.open_game(driver, server.url)
            g = Game(driver)
            driver.execute_script("window.__marker = 1")
            # Back to the previous page, and forward to the game again.
            driver.back()
            ws.wait_until(lambda: driver.execute_script("return location.pathname").endswith(".png"), "going back")
            driver.forward()
            ws.wait_until(lambda: driver.execute_script("return location.pathname").endswith("halvex.html"),
                          "going forward")
            assert driver.execute_script("return window.__marker") == 1, "the page was loaded anew, not kept"
            g.wait_frames(10)
            assert driver.execute_script("return document.getElementById('screen').hidden"), "the game ended"
            print("back and forward: the kept page came back and the game went on")

            ws.wait_until(lambda: driver.execute_async_script("""
                const done = arguments[0];
                caches.open('halvex').then((c) => c.keys()).then((k) => done(k.length >= 11), () => done(false));
            """), "the service worker to keep the site")
            # Installable: the browser finds nothing missing (manifest, icons, worker).
            errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
            assert not errors, "not installable: %r" % errors
            print("installable: the browser reports no installability error")
            # A new version of the page on the server: the next visit has it.
            page = os.path.join(site, "halvex.html")
            with open(page, encoding="utf-8") as f:
                text = f.read()
            with open(page, "w", encoding="utf-8") as f:
                f.write(text.replace("<head>", '<head>\n<meta name="halvex-version" content="new">', 1))
            version = "const m = document.querySelector('meta[name=halvex-version]'); return m ? m.content : 'old'"
            driver.refresh()
            ws.open_game(driver, server.url)
            assert driver.execute_script(version) == "new", "the visit after a new version played the kept old one"
            server.stop()
            driver.refresh()
            ws.open_game(driver, server.url)
            assert driver.execute_script(version) == "new", "the kept copy is not the new version"
            g.js("__halvex.keep = 1")
            g.wait_frames(2)
            round_beam(g)
            print("offline: a new version on the server replaced the kept copy; with the server stopped, "
                  "a reload played that copy")
            no_console_errors_but_offline(driver)
    finally:
        server.stop()
        shutil.rmtree(site, ignore_errors=True)


def no_console_errors_but_offline(driver):
    """No console errors besides the failed requests to the stopped server."""
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"
              and "ERR_CONNECTION_REFUSED" not in e["message"] and "Failed to fetch" not in e["message"]
              and "/favicon.ico" not in e["message"]]  # asked for by the picture shown before the game
    assert not errors, "offline: console errors: %r" % errors


def main():
    folder = os.path.abspath(sys.argv[1])
    for f in ("halvex.html", "halvex.js", "halvex.wasm", "halvex-standalone.html"):
        assert os.path.isfile(os.path.join(folder, f)), "missing " + f
    with ws.static_server(folder) as url:
        play(url)
        touch(url)
        without_webgl(url)
        device_views(url)
        rotations(url)
        touch_controls(url)
        hidden_between_frames(url)
    standalone(os.path.join(folder, "halvex-standalone.html"))
    site_from_file(folder)
    offline_and_history(folder)
    print("web_test: all checks passed")


if __name__ == "__main__":
    main()
