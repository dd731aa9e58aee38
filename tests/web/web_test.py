"""Plays the browser build in headless chromium as a person would, and tells
the pictures apart by probing the presented frames' pixels: the caption, the
grey pipe and the white beam; holding 4 squeezes the beam; A shows the
phase-space graphs; I the ring map; F1 the key list, which Space leaves (also
when Space is tapped between two frames); Ctrl+S downloads a PNG equal to the
frame on the canvas; the lattice file in the page's file system holds the
built-in lattice; a finger dragged sideways applies the quadrupole and the
Reset button resets; Q ends the run with the end screen; with WebGL off the
page shows the fatal line. Any console error fails the test.
Called as: web_test.py <folder with halvex.html, halvex.js, halvex.wasm>"""
import base64
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

KEYS = {  # name: (KeyboardEvent.code, KeyboardEvent.key, Windows virtual-key code)
    "4": ("Digit4", "4", 0x34), "a": ("KeyA", "a", 0x41), "i": ("KeyI", "i", 0x49), "q": ("KeyQ", "q", 0x51),
    "s": ("KeyS", "s", 0x53), "space": ("Space", " ", 0x20), "f1": ("F1", "F1", 0x70),
    "ctrl": ("ControlLeft", "Control", 0x11), "up": ("ArrowUp", "ArrowUp", 0x26),
}
CTRL = 2  # the DevTools modifier bit for Ctrl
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

        # The caption top left; the pipe's grey rim a ring filling the height,
        # grey at its four sides and none in the square inside it (a filled
        # disc has both); a round white beam inside it.
        g.until("mean(0, 0, 300, 20)", lambda v: v > 0.02, "the caption")
        sides = [g.probe("count(0x808080, %d, %d, 20, 20)" % box) for box in
                 ((290, 350), (970, 350), (630, 10), (630, 690))]
        assert min(sides) > 20, "the pipe rim is not grey on all four sides: %r" % sides
        rim = sum(sides)
        inside = g.probe("count(0x808080, 410, 130, 460, 460)")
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

        # A: the phase-space axes at the outer ends of the position axes, points in the graph.
        g.tap("a")
        g.until("count(0x808080, 0, 538, 100, 5) + count(0x808080, 1180, 538, 100, 5)", lambda v: v >= 180,
                "the phase-space axes")
        points = g.until("count(0xFFFFFF, 0, 360, 427, 360)", lambda v: v > 50, "points in the graph")
        print("phase space: axes and %d points" % points)

        # Ctrl+S: Halvex_NNNNN.png arrives as a download and equals the frame it was taken from.
        g.down("ctrl", CTRL)
        g.tap("s", CTRL)
        g.up("ctrl")
        saved = ws.wait_until(lambda: [p for p in glob.glob(os.path.join(downloads, "Halvex_[0-9]*.png"))
                                       if not p.endswith(".crdownload")], "the PNG download")
        assert len(saved) == 1, saved
        name = os.path.basename(saved[0])
        assert len(name) == len("Halvex_00000.png"), name
        png = ws.wait_until(lambda: open(saved[0], "rb").read() or None, "the PNG's bytes")
        verdict = driver.execute_async_script("""
            const [data, done] = arguments;
            const f = __halvex.saved;
            if (!f) return done('no frame was presented after the download began');
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                              {colorSpaceConversion: 'none', premultiplyAlpha: 'none'}).then((bitmap) => {
              if (bitmap.width !== f.w || bitmap.height !== f.h) return done('size ' + bitmap.width + 'x' + bitmap.height);
              const c = document.createElement('canvas');
              c.width = f.w; c.height = f.h;
              const ctx = c.getContext('2d');
              ctx.drawImage(bitmap, 0, 0);
              const png = ctx.getImageData(0, 0, f.w, f.h).data;
              let differ = 0, lit = 0;
              for (let y = 0; y < f.h; y++)
                for (let x = 0; x < f.w; x++) {
                  const p = (y * f.w + x) * 4, q = ((f.h - 1 - y) * f.w + x) * 4;
                  if (png[p] !== f.px[q] || png[p + 1] !== f.px[q + 1] || png[p + 2] !== f.px[q + 2]) differ++;
                  if (png[p] + png[p + 1] + png[p + 2] > 0) lit++;
                }
              done(differ === 0 && lit > 1000 ? 'equal' : differ + ' pixels differ, ' + lit + ' lit');
            }, (e) => done('not a PNG: ' + e));
        """, base64.b64encode(png).decode())
        assert verdict == "equal", "the saved PNG is not the canvas: " + verdict
        print("Ctrl+S: %s downloaded, equal to the canvas pixel for pixel" % name)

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
        # the drawable follows it all the same, and is not shown stretched.
        g.js("Module.canvas.style.height = '50vh'")
        ws.wait_until(lambda: g.js("return __probe.latest().w === 960 && __probe.latest().h === 270"),
                      "a 960x270 frame after the canvas alone shrank")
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


def touch(url):
    with ws.browser(touch=True) as (driver, downloads):
        ws.open_game(driver, url)
        g = Game(driver)
        g.js("__halvex.keep = 2")
        g.wait_frames()
        # The Reset button is shown on a touch screen only.
        red = "countIf((r, g, b) => r > g + 60 && r > b + 60, 640, 50, 120, 40)"
        g.until(red, lambda v: v > 20, "the Reset button")
        # A finger dragged sideways: each frame's movement kicks the beam
        # with the quadrupole, which squeezes it in one plane.
        round_beam(g)
        x, most = 900, 1.0
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": 600}]})
        for _ in range(40):
            x -= 10
            driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                   {"type": "touchMove", "touchPoints": [{"x": x, "y": 600}]})
            g.wait_frames(1)
            sx, sy, n = g.probe("spread(640, 360, 320)")
            if n >= 50:
                most = max(most, sx / sy, sy / sx)
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        assert most > 1.4, "a sideways drag did not change the beam's shape (widest ratio %.2f)" % most
        # Squeezed that hard, the beam loses particles to the pipe; a tap on
        # Reset brings a whole new beam, and the loss readout goes.
        loss = "countIf((r, g, b) => r > 200 && g < 60 && b < 60, 950, 85, 250, 35)"
        g.until(loss, lambda v: v > 20, "the beam loss readout after the drag")
        for kind, points in (("touchStart", [{"x": 665, "y": 60}]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
            g.wait_frames(2)
        g.until(loss, lambda v: v == 0, "the beam loss readout to go after a tap on Reset", timeout=10)
        round_beam(g)
        print("touch: Reset button shown; a sideways drag squeezed the beam (ratio %.1f); Reset brought a new beam"
              % most)
        no_console_errors(driver, "the touch screen run")


def without_webgl(url):
    with ws.browser(webgl=False) as (driver, downloads):
        driver.get(url + "halvex.html")
        ws.wait_until(lambda: driver.execute_script("return !document.getElementById('again').hidden"),
                      "the end screen without WebGL")
        report = driver.execute_script("return document.getElementById('report').textContent")
        assert report == "[FATAL ERROR] Can't Create A GL Rendering Context.", repr(report)
        print("no WebGL: the page shows %r" % report)
        no_console_errors(driver, "the run without WebGL")


def main():
    folder = os.path.abspath(sys.argv[1])
    for f in ("halvex.html", "halvex.js", "halvex.wasm"):
        assert os.path.isfile(os.path.join(folder, f)), "missing " + f
    with ws.static_server(folder) as url:
        play(url)
        touch(url)
        without_webgl(url)
    print("web_test: all checks passed")


if __name__ == "__main__":
    main()
