"""The page around the game, for a touch user and beyond, in headless
chromium: on each touch viewport of the table, after a touch has woken the
corner buttons, every control is the element at its own centre, no two
overlap, each is a 44 CSS px target inside the viewport with its label inside
it, the drag hint wraps inside the viewport off every control and the pipe's
centre, the pipe fills the game box's short side with no game text in it,
and the line asking to turn shows only where the view is upright and the
sideways pipe is the larger, always there unless it gave way to the pipe
after the keys line. Once: two fingers on one held control hold
its magnet until the last is lifted; a saved picture is announced by its name,
the download's; a lost graphics context shows a notice until it is restored;
the end screen's advice follows the failed step, never the report's text, and
a run refused at its start shows what the program printed; the manifest has an id and a maskable icon whose art lies inside the safe zone;
the About panel holds the text of its Markdown source (also in the one-file
page), reads on a phone, and closes with Escape and with its button; kiosk
mode passes --kiosk, hides Quit, outlives Escape and Q and ends with
Ctrl+Alt+End; ?demo=NAME plays an exercise, or shows why not; the Pause control stops and restarts the beam.
Called as: web_page_test.py <build-web folder>"""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402
import web_test as wt  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "physics.md")

# name, CSS width and height, device pixel ratio
TOUCH_VIEWPORTS = [
    ("phone portrait", 390, 844, 3), ("phone landscape", 844, 390, 3), ("narrow phone", 360, 740, 4),
    ("narrow phone landscape", 740, 360, 4), ("small phone portrait", 320, 568, 2),
    ("small phone landscape", 568, 320, 2), ("folded phone", 280, 653, 3),
    ("tablet landscape", 1180, 820, 2), ("tablet portrait", 820, 1180, 2),
    # Upright but near square: the two ways' pipes are close, and the turn line follows the larger.
    ("near-square window", 600, 640, 2),
    # Upright, where the controls under the box leave it about as short as
    # the sideways one.
    ("small upright window", 400, 500, 2),
]

# Every control shown (the on-screen keys and the corner buttons) with its box,
# and the game box, the drag hint's and the turn line's.
BOXES = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
const controls = Array.from(document.querySelectorAll('button[data-key], #corner button'))
  .filter((b) => b.offsetWidth > 0 && getComputedStyle(b).opacity !== '0');
const lines = (b) => { const r = document.createRange(); r.selectNodeContents(b); return r.getClientRects().length; };
return {
  controls: controls.map((b) => ({name: b.dataset.key || b.id, box: box(b),
                                  hit: (() => { const [x, y, w, h] = box(b);
                                                return document.elementFromPoint(x + w / 2, y + h / 2) === b; })(),
                                  fits: b.scrollWidth <= b.clientWidth && b.scrollHeight <= b.clientHeight,
                                  font: parseFloat(getComputedStyle(b).fontSize), lines: lines(b)})),
  game: box(document.getElementById('game')),
  hint: document.getElementById('drag-hint').hidden ? null : box(document.getElementById('drag-hint')),
  notice: document.getElementById('notice').offsetWidth ? box(document.getElementById('notice')) : null,
  hintFits: document.getElementById('drag-hint').scrollWidth <= document.getElementById('drag-hint').clientWidth,
  turn: !document.getElementById('turn').hidden,
  keysLine: !document.getElementById('keys-line').hidden,
  viewport: [innerWidth, innerHeight],
};
"""


def meet(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def touch_at(driver, x, y):
    for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def first_visit(driver, url, width, height, ratio):
    """The page on a touch device as a first visit (the drag hint shows), its
    controls made; returns what BOXES sees then (a touch on the game lets the
    hint go), and wakes the corner buttons with a touch on the game."""
    ws.emulate(driver, width, height, ratio, mobile=True, touch=True)
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": url.rstrip("/"), "storageTypes": "local_storage"})
    ws.open_game(driver, url)
    ws.wait_until(lambda: driver.execute_script("return document.querySelectorAll('button[data-key]').length"),
                  "the on-screen controls")
    left, top, w, h = driver.execute_script("const r = document.getElementById('game').getBoundingClientRect();"
                                            "return [r.left, r.top, r.width, r.height]")
    before = settled(driver)
    touch_at(driver, left + 6, top + h - 6)
    return before


def settled(driver):
    """BOXES once the layout has followed the viewport (two animation frames on)."""
    driver.execute_async_script("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done))")
    return driver.execute_script(BOXES)


# The visitor's controls, first and large on a touch screen; the corner's
# buttons beside them; every other control behind More.
VISITOR = wt.VISITOR
CORNER = {"more", "show-controls", "fullscreen", "about-open"}
ALL_CONTROLS = {row["name"] for row in ws.key_tables()["keys"] if row["label"]} | {"CTRL+S"} | CORNER



def check_controls(name, seen):
    """Every control shown is hit at its centre, at least 44 CSS px, on the
    screen, its label inside it, off the game and off every other control."""
    vw, vh = seen["viewport"]
    controls = seen["controls"]
    for c in controls:
        x, y, w, h = c["box"]
        assert c["hit"], "%s: a tap at the centre of %s does not reach it" % (name, c["name"])
        assert w >= 44 and h >= 44, "%s: %s is %.0fx%.0f CSS px" % (name, c["name"], w, h)
        assert x >= 0 and y >= 0 and x + w <= vw and y + h <= vh, "%s: %s is off the screen" % (name, c["name"])
        assert c["fits"], "%s: the label of %s runs out of it" % (name, c["name"])
        assert not meet(c["box"], seen["game"]), "%s: %s covers the game" % (name, c["name"])
    overlaps = [(a["name"], b["name"]) for i, a in enumerate(controls) for b in controls[i + 1:]
                if meet(a["box"], b["box"])]
    assert not overlaps, "%s: controls over each other: %r" % (name, overlaps)
    return {c["name"] for c in controls}


# The page's own caption and goal, their font sizes, and whether the goal is folded.
PAGE_TEXT = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
const heading = document.getElementById('page-heading'), goal = document.getElementById('goal');
const size = (e) => parseFloat(getComputedStyle(e).fontSize);
return {shown: !document.getElementById('page-text').hidden && heading.offsetWidth > 0, heading: box(heading),
        goal: box(goal), area: box(document.getElementById('page-text')), fonts: [size(heading), ...Array.from(goal.querySelectorAll('p')).map(size)],
        folded: goal.classList.contains('folded'), game: box(document.getElementById('game')),
        line: getComputedStyle(document.getElementById('goal-short')).display !== 'none'};
"""

# Pixels in the pipe's disc (a little inside the rim the rays found) in a
# colour of the game's texts: the readouts, the luminosity, peak, loss and
# Reset, the mode labels, the hint.
TEXT_IN_PIPE = """
const rim = __device.rim(), f = __probe.latest(), radii = rim.radii.filter((r) => r > 0);
const colours = new Set([0x00FF00, 0x008000, 0x808000, 0xC0C000, 0xFFF000, 0xFFFF80, 0x0000FF, 0xFF0000,
                         0x800000, 0x00FFFF, 0x808080]);
const r = Math.min(...radii) - 3;
let n = 0;
for (let y = Math.max(0, rim.cy - r); y <= Math.min(f.h - 1, rim.cy + r); y++)
  for (let x = Math.max(0, rim.cx - r); x <= Math.min(f.w - 1, rim.cx + r); x++) {
    if ((x - rim.cx) ** 2 + (y - rim.cy) ** 2 > r * r) continue;
    const p = ((f.h - 1 - y) * f.w + x) * 4;
    if (colours.has((f.px[p] << 16) | (f.px[p + 1] << 8) | f.px[p + 2])) n++;
  }
return {n: n, diameter: 2 * radii.reduce((a, v) => a + v, 0) / radii.length, w: f.w, h: f.h, whole: radii.length};
"""


def key_list_words():
    """The key list as the program's source writes it."""
    text = open(os.path.join(SOURCE, "app", "views", "help_screen.cpp"), encoding="utf-8").read()
    body = re.search(r"const char help_key_list\[\] =(.*?);", text, re.S).group(1)
    return "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', body)).replace("\\n", "\n").replace("\\'", "'")


def whole_pipe(driver, name):
    """TEXT_IN_PIPE of a frame of the canvas's size in which the rim is found
    whole, on a new beam (in free space the beam spreads out over the rim as
    time goes on)."""
    g = wt.Game(driver)
    g.js(wt.DEVICE_PROBES)
    g.js("__halvex.keep = 1")
    ws.key(driver, "keyDown", "Space", " ", 0x20)
    ws.key(driver, "keyUp", "Space", " ", 0x20)

    def pipe():
        p = g.js("return __probe.latest() && __probe.latest().w === Module.canvas.width && "
                 "__probe.latest().h === Module.canvas.height && (%s)()" % ("() => {" + TEXT_IN_PIPE + "}"))
        return p if p and p["whole"] >= 69 else None
    return ws.wait_until(pipe, name + ": the pipe, whole, in a frame of the box's size")


def page_texts(driver, name, width, height):
    """The caption and goal in the page's text, at least 14 CSS px and off the
    game; the goal folding at the first squeeze and opening and folding with
    a tap; then the pipe filling the box's short side with no game text in
    it, and the key list as a panel of the page that Space closes. Returns
    the pipe's diameter over the short side, the game box and the diameter
    in CSS px."""
    seen = driver.execute_script(PAGE_TEXT)
    assert seen["shown"], "%s: the page shows no caption" % name
    assert min(seen["fonts"]) >= 14, "%s: the page's texts are %r CSS px" % (name, seen["fonts"])
    # The heading and the goal scroll inside the page's text: that box is off the game.
    assert not meet(seen["area"], seen["game"]), "%s: the page's text %r lies over the game %r" % (
        name, seen["area"], seen["game"])
    ws.key(driver, "keyDown", "Digit4", "4", 0x34)
    ws.key(driver, "keyUp", "Digit4", "4", 0x34)
    folded = ws.wait_until(lambda: (lambda t: t if t["folded"] else None)(driver.execute_script(PAGE_TEXT)),
                           name + ": the goal to fold once the beam is squeezed")
    assert folded["line"] and folded["goal"][3] < seen["goal"][3], "%s: the folded goal %r" % (name, folded)
    for fold in (False, True):
        x, y, w, h = driver.execute_script(PAGE_TEXT)["goal"]
        touch_at(driver, x + w / 2, y + min(h, 30) / 2)
        ws.wait_until(lambda: driver.execute_script(PAGE_TEXT)["folded"] == fold, "%s: a tap to %s the goal" % (
            name, "fold" if fold else "open"))
    box = settled(driver)["game"]
    found = whole_pipe(driver, name)
    assert found["n"] == 0, "%s: %d pixels of game text inside the pipe" % (name, found["n"])
    share = found["diameter"] / min(found["w"], found["h"])
    ws.key(driver, "keyDown", "F1", "F1", 0x70)
    ws.key(driver, "keyUp", "F1", "F1", 0x70)
    panel = "const p = document.getElementById('keys-panel'); return p.hidden ? null : " \
            "document.getElementById('keys-text').textContent"
    words = ws.wait_until(lambda: driver.execute_script(panel), name + ": the key list panel after F1")
    assert words == key_list_words(), "%s: the key list panel says %r" % (name, words)
    ws.key(driver, "keyDown", "Space", " ", 0x20)
    ws.key(driver, "keyUp", "Space", " ", 0x20)
    ws.wait_until(lambda: driver.execute_script(panel) is None, name + ": Space to close the key list")
    return share, box, found["diameter"] * box[2] / found["w"]


def tap_control(driver, seen, name):
    x, y, w, h = next(c["box"] for c in seen["controls"] if c["name"] == name)
    touch_at(driver, x + w / 2, y + h / 2)
    return settled(driver)


def touch_viewports(url):
    """Every row of the table, each with its turned twin measured for the
    turn line: the visitor's seven controls large, the rest after More, none
    after Controls."""
    with ws.browser() as (driver, downloads):
        for name, width, height, ratio in TOUCH_VIEWPORTS:
            before = first_visit(driver, url, width, height, ratio)
            seen = settled(driver)
            vw, vh = seen["viewport"]
            share, box, diameter = page_texts(driver, name, width, height)
            figures = "the pipe %.0f %% of the %.0fx%.0f box's short side; " % (100 * share, box[2], box[3])
            assert share >= 0.9, "%s: the pipe is %.0f %% of the box's short side" % (name, 100 * share)
            seen = settled(driver)
            assert check_controls(name, seen) - {"fullscreen"} == set(VISITOR) | CORNER - {"fullscreen"}, \
                "%s: before More, %r" % (name, [c["name"] for c in seen["controls"]])
            visitor = [c for c in seen["controls"] if c["name"] in VISITOR]
            for c in visitor:
                assert min(c["box"][2:]) >= 56 and c["font"] >= 14 and c["lines"] == 1, \
                    "%s: the %s control is %.0fx%.0f CSS px, its label %g px on %d lines" % (
                        name, c["name"], c["box"][2], c["box"][3], c["font"], c["lines"])
            size = (min(c["box"][2] for c in visitor), min(c["box"][3] for c in visitor))
            hint = before["hint"]
            assert hint and before["hintFits"], "%s: no drag hint on a first visit, or cut" % name
            gx, gy, gw, gh = seen["game"]
            assert hint[0] >= 0 and hint[1] >= 0 and hint[0] + hint[2] <= vw and hint[1] + hint[3] <= vh, \
                "%s: the drag hint %r does not fit the %dx%d viewport" % (name, hint, vw, vh)
            # Off the game box too, and so off the game's Reset.
            assert not any(meet(hint, c["box"]) for c in before["controls"]) and not meet(hint, before["game"]), \
                "%s: the drag hint %r lies under a control or over the game %r" % (name, hint, before["game"])
            # The other orientation, as the same device turned.
            ws.emulate(driver, height, width, ratio, mobile=True, touch=True)
            ws.wait_until(lambda: driver.execute_script("return [innerWidth, innerHeight]") == [height, width],
                          "the turned viewport")
            turned = settled(driver)
            # The page's own texts shape the box round the pipe, which is
            # what is compared there: found from the rim, so a hair apart is
            # neither larger nor smaller.
            turned_diameter = whole_pipe(driver, name + " turned")
            turned_diameter = turned_diameter["diameter"] * turned["game"][2] / turned_diameter["w"]
            if width < height and abs(turned_diameter - diameter) > 0.02 * diameter:
                larger = turned_diameter > diameter
                # On a narrow phone the lines under the box give way to the pipe, the keys line first.
                gave_way = not seen["turn"] and not seen["keysLine"]
                assert seen["turn"] == larger or (larger and gave_way), \
                    "%s: the turn line %s, the pipe %.0f CSS px here and %.0f turned" % (
                        name, "shown" if seen["turn"] else "not shown", diameter, turned_diameter)
            elif width >= height:
                assert not seen["turn"], "%s: the turn line shown on a sideways view" % name
            # Back as it was: More shows every other control, Controls hides them all.
            ws.emulate(driver, width, height, ratio, mobile=True, touch=True)
            ws.wait_until(lambda: driver.execute_script("return [innerWidth, innerHeight]") == [width, height],
                          "the viewport turned back")
            touch_at(driver, gx + 6, gy + gh - 6)
            more = tap_control(driver, settled(driver), "more")
            shown = check_controls(name + " after More", more)
            assert ALL_CONTROLS - {"fullscreen"} <= shown, "%s: after More, missing %r" % (
                name, sorted(ALL_CONTROLS - shown))
            # A notice, with every control shown: off them all and off the game.
            driver.execute_script("Module.onPictureSaved('Halvex_00001.png', 'the browser refused the download')")
            ws.wait_until(lambda: driver.execute_script(BOXES)["notice"], "the notice")
            more = settled(driver)
            notice = more["notice"]
            assert not any(meet(notice, c["box"]) for c in more["controls"]) and not meet(notice, more["game"]) \
                and notice[0] >= 0 and notice[0] + notice[2] <= vw, \
                "%s: the notice %r lies under a control, over the game %r or off the screen" % (
                    name, notice, more["game"])
            hidden = tap_control(driver, more, "show-controls")
            assert not [c["name"] for c in hidden["controls"] if c["name"] not in CORNER - {"more"}], \
                "%s: controls left after Controls hid them: %r" % (name, [c["name"] for c in hidden["controls"]])
            print("%s (%dx%d at %g): %sthe visitor's 7 controls at least %.0fx%.0f CSS px, %d after More, each "
                  "hit at its centre, none over another, none after Controls; game box %.0fx%.0f (turned %.0fx%.0f), "
                  "turn line %s, keys line %s; hint %.0fx%.0f" % (
                      name, width, height, ratio, figures, size[0], size[1], len(more["controls"]), gw, gh,
                      turned["game"][2],
                      turned["game"][3], "shown" if seen["turn"] else "not shown",
                      "shown" if seen["keysLine"] else "not shown", hint[2], hint[3]))
            wt.no_console_errors(driver, name)


@contextlib.contextmanager
def phone(url, keep=1):
    """The game on a phone in landscape keeping its last keep frames; yields
    (game, fingers, download folder)."""
    with ws.browser() as (driver, downloads):
        g = wt.Game(driver)
        ws.emulate(driver, 844, 390, 3, mobile=True, touch=True)
        ws.open_game(driver, url)
        g.js("__halvex.keep = %d" % keep)
        yield g, wt.Fingers(g), downloads


def two_fingers_one_control(url):
    """A magnet held by two fingers stays on when one of them is lifted."""
    with phone(url) as (g, f, downloads):
        f.press(1, "4")
        ws.wait_until(lambda: wt.pole_faces(g) > 50, "the quadrupole's poles while one finger holds 4")
        f.press(2, "4")
        f.lift(1)
        for _ in range(5):
            g.wait_frames(2)
            assert wt.pole_faces(g) > 50, "the magnet let go while a second finger still holds 4"
        f.lift(2)
        ws.wait_until(lambda: wt.pole_faces(g) == 0, "the poles to go when the last finger is lifted")
        print("two fingers on 4: lifting one kept the magnet on, lifting both let it go")


def lost_context(url):
    """A notice while the browser has taken the graphics; gone when they are back."""
    with ws.browser() as (driver, downloads):
        ws.open_game(driver, url)
        g = wt.Game(driver)
        notice = "const n = document.getElementById('notice'); return n.offsetWidth > 0 ? n.textContent : ''"
        g.js("window.__lose = (Module.canvas.getContext('webgl2') || Module.canvas.getContext('webgl'))"
             ".getExtension('WEBGL_lose_context'); __lose.loseContext()")
        said = ws.wait_until(lambda: g.js(notice), "the notice of lost graphics")
        assert "graphics" in said, said
        g.js("__lose.restoreContext()")
        ws.wait_until(lambda: g.js(notice) == "", "the notice to go once the graphics are back")
        g.wait_frames(3)
        print("lost context: %r shown until the graphics came back" % said)
        wt.no_console_errors(driver, "the lost context")


def failure_advice(url):
    """The end screen's advice comes from the failed step: a graphics step
    asks for WebGL, anything else (even a report whose text names the GL
    context) for another try."""
    cases = [  # status, failure, advice expected
        (0, None, ""),
        (1, None, "Try again"),
        (1, {"step": "create_context", "message": "gfx_opengl 624 Can't Create A GL Rendering Context."}, "WebGL"),
        (1, {"step": "choose_pixel_format", "message": "x"}, "WebGL"),
        (1, {"step": "", "message": "Can't Create A GL Rendering Context."}, "Try again"),
        (1, {"step": "register_class", "message": "gfx_opengl 590"}, "Try again"),
    ]
    with ws.browser() as (driver, downloads):
        for status, failure, expected in cases:
            ws.open_game(driver, url)
            driver.execute_script("Module.onEnd(arguments[0], arguments[1])", status, failure)
            message, advice, button = driver.execute_script(
                "return ['message', 'advice', 'again'].map((id) => { const e = document.getElementById(id);"
                " return e.hidden ? null : e.textContent; })")
            if not expected:
                assert message == "Halvex has ended." and advice == "" and button == "Play again", (message, advice)
            else:
                assert message == "Halvex could not run in this browser." and button == "Try again", message
                assert ("WebGL" in advice) == (expected == "WebGL") and "Try again" in advice, \
                    "%r: advice %r" % (failure, advice)
    # A run refused at its start, before the program hooks its end: the end
    # screen with what the program printed, not "Loading" for ever. In a
    # browser of its own: leaving a page whose program still runs behind a
    # pretended end for another address sometimes hangs headless chromium's
    # renderer, which a real end (the program gone) never meets.
    with ws.browser() as (driver, downloads):
        driver.get(url + "halvex.html?kiosk=soon")
        ws.wait_until(lambda: driver.execute_script("return !document.getElementById('screen').hidden && "
                                                    "!document.getElementById('again').hidden"), "the end screen")
        message, printed = driver.execute_script("return ['message', 'report'].map((id) => "
                                                 "document.getElementById(id).textContent)")
        assert message == "Halvex could not run in this browser." and "--kiosk=soon" in printed, (message, printed)
        print("end screen: the advice followed the failed step in %d cases; a refused argument showed %r"
              % (len(cases), printed.splitlines()[0]))


def manifest(url):
    """An id, and a maskable icon whose art lies inside the safe zone (the
    circle of 80 % of its width): outside it, the background alone."""
    with ws.browser() as (driver, downloads):
        driver.get(url + "halvex.html")
        verdict = driver.execute_async_script("""
            const done = arguments[0];
            fetch('halvex.webmanifest').then((r) => r.json()).then((m) => {
              const icon = (m.icons || []).find((i) => (i.purpose || '').split(' ').includes('maskable'));
              if (!m.id || !icon) return done({id: m.id || null, icon: null});
              const img = new Image();
              img.onload = () => {
                const c = document.createElement('canvas'), n = img.naturalWidth;
                c.width = c.height = n;
                const ctx = c.getContext('2d');
                ctx.drawImage(img, 0, 0);
                const px = ctx.getImageData(0, 0, n, n).data, back = px.slice(0, 4);
                let outside = 0, art = 0;
                for (let y = 0; y < n; y++)
                  for (let x = 0; x < n; x++) {
                    const p = (y * n + x) * 4, same = [0, 1, 2, 3].every((k) => Math.abs(px[p + k] - back[k]) <= 2);
                    const inside = Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) <= 0.4 * n;
                    if (!inside && !same) outside++;
                    if (inside && !same) art++;
                  }
                done({id: m.id, icon: icon.src, size: n, sizes: icon.sizes, outside: outside, art: art,
                      opaque: back[3]});
              };
              img.onerror = () => done({id: m.id, icon: icon.src, size: 0});
              img.src = icon.src;
            }, (e) => done({error: String(e)}));
        """)
        assert verdict.get("id"), "the manifest has no id: %r" % verdict
        assert verdict.get("icon") and verdict["size"], "no maskable icon that loads: %r" % verdict
        assert verdict["sizes"] == "%dx%d" % (verdict["size"], verdict["size"]), verdict
        assert verdict["opaque"] == 255, "the maskable icon's background is not opaque"
        assert verdict["outside"] == 0, "%d pixels of art outside the safe zone" % verdict["outside"]
        assert verdict["art"] > 0.5 * 3.1416 * (0.4 * verdict["size"]) ** 2, "the art fills little of the safe zone"
        print("manifest: id %r; maskable icon %s, its art inside the safe zone" % (verdict["id"], verdict["icon"]))


# ---- the About panel --------------------------------------------------------

def plain(text):
    """Markdown text as a reader sees it, its marks taken off. Code spans are
    taken as they stand: a * inside one is no emphasis."""
    parts = re.split(r"(`[^`]*`)", text)
    for i in range(0, len(parts), 2):
        parts[i] = re.sub(r"\*\*(.+?)\*\*", r"\1", parts[i])
        parts[i] = re.sub(r"(?<![\w*])[*_](.+?)[*_](?![\w*])", r"\1", parts[i])
        parts[i] = re.sub(r"\^\{?(-?\d+)\}?", r"\1", parts[i])
    return "".join(p.strip("`") if i % 2 else p for i, p in enumerate(parts))


def markdown_blocks(path):
    """The source's blocks as a reader sees them: (kind, text) for each
    heading (h1 to h6 by its level), paragraph and list item, the Markdown's
    marks taken off."""
    blocks, para = [], []

    def flush():
        if para:
            blocks.append(("p", plain(" ".join(para))))
            para.clear()
    for line in open(path, encoding="utf-8").read().splitlines():
        if not line.strip():
            flush()
        elif line.startswith("#"):
            flush()
            blocks.append(("h%d" % (len(line) - len(line.lstrip("#"))), plain(line.lstrip("#").strip())))
        elif re.match(r"(-|\d+\.) ", line):
            flush()
            blocks.append(("li", plain(re.sub(r"^(-|\d+\.) ", "", line))))
        elif line.startswith(" ") and blocks and blocks[-1][0] == "li" and not para:
            blocks[-1] = ("li", blocks[-1][1] + " " + plain(line.strip()))
        else:
            para.append(line.strip())
    flush()
    return blocks


PANEL_BLOCKS = """
return Array.from(document.querySelectorAll('#about-text :is(h1, h2, h3, h4, h5, h6, p, li)'))
  .map((e) => [e.tagName.toLowerCase(), e.textContent.replace(/\\s+/g, ' ').trim()]);
"""


# Every line of the panel's text (the boxes of its text nodes' lines) as far
# as it shows in the scrolled box, Close's box, and where the scrolling may go.
PANEL_LINES = """
const body = document.getElementById('about-body'), b = body.getBoundingClientRect(), lines = [];
const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
while (walker.nextNode()) {
  const range = document.createRange();
  range.selectNodeContents(walker.currentNode);
  for (const r of range.getClientRects())
    // What shows of it: the part inside the scrolled box.
    if (r.width > 0 && r.bottom > b.top && r.top < b.bottom)
      lines.push([r.left, Math.max(r.top, b.top), r.width, Math.min(r.bottom, b.bottom) - Math.max(r.top, b.top)]);
}
const c = document.getElementById('about-close').getBoundingClientRect();
return {lines: lines, close: [c.left, c.top, c.width, c.height], top: body.scrollTop,
        most: body.scrollHeight - body.clientHeight, step: body.clientHeight / 2};
"""


def scrolled_through(driver, where):
    """Scrolls the open panel from top to bottom by half its height: no line
    of text ever meets Close; returns the positions looked at."""
    g = wt.Game(driver)
    g.js("document.getElementById('about-body').scrollTop = 0")
    seen = 0
    while True:
        view = g.js(PANEL_LINES)
        assert view["lines"], "%s: no text in the panel at %d px" % (where, view["top"])
        met = [line for line in view["lines"] if meet(line, view["close"])]
        assert not met, "%s: Close %r over lines %r, scrolled %d px" % (where, view["close"], met, view["top"])
        seen += 1
        if view["top"] >= view["most"] - 1:
            return seen
        g.js("document.getElementById('about-body').scrollTop += arguments[0]", view["step"])


def about_panel(driver, where, source, labels=False):
    """Opens the panel, compares its text with the source's (the controls'
    labels after the keys taken out where labels), and closes it with Escape
    (the game going on) and with its Close button."""
    g = wt.Game(driver)
    shown = "return !document.getElementById('about').hidden"
    g.js("document.getElementById('about-open').click()")
    ws.wait_until(lambda: g.js(shown), where + ": the About panel")
    blocks = [tuple(b) for b in g.js(PANEL_BLOCKS)]
    if labels:
        names = "|".join(re.escape(r["label"]) for r in ws.key_tables()["keys"] if r["label"])
        blocks = [(kind, re.sub(r" \((?:%s)\)" % names, "", text)) for kind, text in blocks]
    expected = markdown_blocks(source)
    assert blocks == expected, "%s: the panel's text differs from %s:\n%r\n%r" % (where, source, blocks, expected)
    emphasis = g.js("return ['em', 'strong', 'code'].map((t) => document.querySelectorAll('#about-text ' + t).length)")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    assert emphasis[2] == text.count("`") // 2 and (emphasis[0] > 0) == ("*" in text), \
        "%s: emphasis and code not kept: %r" % (where, emphasis)
    # Powers raised; a link to each section, which scrolls the text to it.
    raised = g.js("return document.querySelectorAll('#about-text sup').length")
    assert raised == len(re.findall(r"\^", re.sub(r"`[^`]*`", "", text))), "%s: %d superscripts" % (where, raised)
    sections = re.findall(r"^## +(.*)$", text, re.M)
    links = g.js("return Array.from(document.querySelectorAll('#about-contents a')).map((a) => a.textContent)")
    assert links == [plain(t.strip()) for t in sections], "%s: contents %r for %r" % (where, links, sections)
    if links:
        top = g.js("const a = document.querySelectorAll('#about-contents a'), last = a[a.length - 1];"
                   "last.click(); return [document.getElementById(last.hash.slice(1)).getBoundingClientRect().top,"
                   "document.getElementById('about-body').getBoundingClientRect().top,"
                   "document.getElementById('about-body').scrollTop]")
        assert top[2] > 0 and abs(top[0] - top[1]) < 2 or top[2] >= g.js(
            "const b = document.getElementById('about-body'); return b.scrollHeight - b.clientHeight - 1"), \
            "%s: the last section's link left its heading at %r" % (where, top)
    close = g.js("const r = document.getElementById('about-close').getBoundingClientRect();"
                 "return [r.left, r.top, r.width, r.height, innerWidth, innerHeight]")
    assert close[2] >= 44 and close[3] >= 44 and close[0] >= 0 and close[0] + close[2] <= close[4] and \
        close[1] >= 0, "%s: the Close button %r is not a visible target" % (where, close)
    ws.key(driver, "keyDown", "Escape", "Escape", 0x1B)
    ws.key(driver, "keyUp", "Escape", "Escape", 0x1B)
    ws.wait_until(lambda: not g.js(shown), where + ": Escape to close the panel")
    g.wait_frames(5)
    assert g.js("return document.getElementById('screen').hidden"), "%s: Escape in the panel ended the game" % where
    g.js("document.getElementById('about-open').click()")
    ws.wait_until(lambda: g.js(shown), where + ": the panel again")
    g.js("document.getElementById('about-close').click()")
    ws.wait_until(lambda: not g.js(shown), where + ": the Close button to close the panel")
    return len(blocks)


def about(folder):
    """A copy of the site with the fixture's text, as a served site on a
    phone and as the one-file page; the build's own site with the real text
    where it has one."""
    site = tempfile.mkdtemp(prefix="halvex-about-")
    try:
        shutil.copytree(folder, site, dirs_exist_ok=True)
        subprocess.check_call([sys.executable, os.path.join(SOURCE, "scripts", "web-site.py"), site, FIXTURE])
        subprocess.check_call([sys.executable, os.path.join(SOURCE, "scripts", "web-standalone.py"), site,
                               os.path.join(site, "halvex-standalone.html")])
        with ws.static_server(site) as url, ws.browser() as (driver, downloads):
            ws.emulate(driver, 390, 844, 3, mobile=True, touch=True)
            ws.open_game(driver, url)
            n = about_panel(driver, "phone", FIXTURE)
            g = wt.Game(driver)
            g.js("document.getElementById('about-open').click()")
            size, wide = g.js("const t = document.getElementById('about-text'), a = document.getElementById('about');"
                              "return [parseFloat(getComputedStyle(t).fontSize), a.scrollWidth > a.clientWidth]")
            assert size >= 16 and not wide, "on a phone the panel's text is %.0f px or scrolls sideways" % size
            print("About: the panel's %d blocks are the source's; Escape and Close closed it; on a phone %g px text, "
                  "no sideways scrolling" % (n, size))
            wt.no_console_errors(driver, "the About panel")
        with ws.browser() as (driver, downloads):
            driver.get("file://" + os.path.join(site, "halvex-standalone.html"))
            ws.wait_until(lambda: driver.execute_script("return typeof Module === 'object' && !!Module.halvex"),
                          "the one-file page")
            driver.execute_script(ws.PAGE_HOOK)
            about_panel(driver, "the one-file page", FIXTURE)
            print("About: the one-file page carries the same panel")
    finally:
        shutil.rmtree(site, ignore_errors=True)
    physics = os.path.join(SOURCE, "docs", "physics.md")
    if os.path.isfile(physics):
        with ws.static_server(folder) as url, ws.browser() as (driver, downloads):
            ws.open_game(driver, url)
            about_panel(driver, "the build", physics)
            print("About: the build's panel holds docs/physics.md")
            # On a phone: the keys named with their controls' labels, and
            # Close never over a line of the text, scrolled from top to bottom.
            ws.emulate(driver, 390, 844, 3, mobile=True, touch=True)
            ws.open_game(driver, url)
            about_panel(driver, "the build on a phone", physics, labels=True)
            g = wt.Game(driver)
            g.js("document.getElementById('about-open').click()")
            text = g.js("return document.getElementById('about-text').textContent")
            for named in ("keypad + (+ faster)", "Shift (Slow)", "Hold 4 (4 focus)"):
                assert named in text, "the build on a phone: no %r in the About text" % named
            looked = scrolled_through(driver, "the build on a phone")
            print("About on a phone: keys named with their controls' labels; Close over no line at %d scroll "
                  "positions" % looked)


# ---- what only the program's side decides ---------------------------------------

def saved_picture(url):
    """Save shows a notice with the picture's name, the download's, for a
    while."""
    with phone(url) as (g, f, downloads):
        f.tap("CTRL+S")
        said = ws.wait_until(lambda: g.js("const n = document.getElementById('notice');"
                                          "return n.offsetWidth > 0 && n.textContent"), "the notice of the picture")
        named = re.search(r"Halvex_\d{5}\.png", said)
        assert named, "the notice %r names no picture" % said
        assert g.js("return document.getElementById('notice').getAttribute('aria-live')") == "polite"
        ws.wait_until(lambda: os.path.isfile(os.path.join(downloads, named.group(0))),
                      "the download named %s" % named.group(0))
        assert os.listdir(downloads) == [named.group(0)], os.listdir(downloads)
        ws.wait_until(lambda: not g.js("return document.getElementById('notice').offsetWidth > 0"),
                      "the notice of the picture to go")
        print("save: %r, and the download has that name; the notice went" % said)


def kiosk(url):
    """?kiosk passes --kiosk (with its seconds as given); Quit is hidden;
    Escape and Q leave the program running; Ctrl+Alt+End ends it."""
    with ws.browser() as (driver, downloads):
        g = wt.Game(driver)
        for query, argument in (("?kiosk", ["--kiosk"]), ("?kiosk=60", ["--kiosk=60"])):
            ws.open_game(driver, url, "halvex.html" + query)
            assert g.js("return Module.arguments") == argument, g.js("return Module.arguments")
            # The controls shown, as a touch or the Controls button shows them: Quit alone stays hidden.
            ws.wait_until(lambda: g.js("return document.querySelectorAll('button[data-key]').length"),
                          "the on-screen controls")
            g.js("document.body.classList.add('controls-on')")
            shown = g.js("return Array.from(document.querySelectorAll('button[data-key]'))"
                         ".filter((b) => b.offsetWidth > 0).map((b) => b.dataset.key)")
            assert "PAUSE" in shown, "%s: the controls are not shown: %r" % (query, shown)
            assert "Q" not in shown, "%s: the Quit control shows in kiosk mode" % query
        for name, k in (("Escape", ("Escape", "Escape", 0x1B)), ("Q", ("KeyQ", "q", 0x51))):
            ws.key(driver, "keyDown", *k)
            g.wait_frames(5)
            ws.key(driver, "keyUp", *k)
            g.wait_frames(5)
            assert g.js("return document.getElementById('screen').hidden"), "%s ended the kiosk" % name
        # The chord, as a hand plays it: Ctrl, then Alt (modifier bits: Alt 1, Ctrl 2), then End.
        ws.key(driver, "keyDown", "ControlLeft", "Control", 0xA2, modifiers=2)
        ws.key(driver, "keyDown", "AltLeft", "Alt", 0xA4, modifiers=3)
        ws.key(driver, "keyDown", "End", "End", 0x23, modifiers=3)
        ws.wait_until(lambda: not g.js("return document.getElementById('screen').hidden"), "Ctrl+Alt+End to end it")
        print("kiosk: --kiosk passed, Quit hidden, Escape and Q kept it running, Ctrl+Alt+End ended it")


def demo(url):
    """?demo=NAME passes --demo NAME: an exercise's name plays, any other is
    refused by the program, and the end screen shows what it printed."""
    with ws.browser() as (driver, downloads):
        g = wt.Game(driver)
        ws.open_game(driver, url, "halvex.html?demo=03-focus")
        assert g.js("return Module.arguments") == ["--demo", "03-focus"], g.js("return Module.arguments")
        g.wait_frames(30)
        assert g.js("return document.getElementById('screen').hidden"), "the demonstration did not play"
    # Refused at its start: in a browser of its own, as the end screen's test does.
    with ws.browser() as (driver, downloads):
        driver.get(url + "halvex.html?demo=09-nothing")
        ws.wait_until(lambda: driver.execute_script("return !document.getElementById('screen').hidden && "
                                                    "!document.getElementById('again').hidden"), "the end screen")
        printed = driver.execute_script("return document.getElementById('report').textContent")
        assert "cannot play demonstration: 09-nothing" in printed, printed
    print("demo: ?demo=03-focus plays, ?demo=09-nothing is refused with the program's words")


def pause(url):
    """The Pause control holds the beam still, and a second press lets it go on.
    On the phone, where the page shows the game's texts, the page says the
    pause notice while paused (a notice said meanwhile gives it back when it
    goes) and unsays it after."""
    with phone(url, keep=2) as (g, f, downloads):
        # The pipe's middle in the last two frames, pixel for pixel.
        frames_alike = """(() => {
          const [a, b] = __halvex.kept, r = a.h >> 2;
          for (let y = (a.h >> 1) - r; y < (a.h >> 1) + r; y++)
            for (let x = (a.w >> 1) - r; x < (a.w >> 1) + r; x++)
              for (let k = 0; k < 3; k++)
                if (a.px[(y * a.w + x) * 4 + k] !== b.px[(y * a.w + x) * 4 + k]) return false;
          return true;
        })()"""
        notice = "return document.getElementById('notice').offsetWidth ? " \
                 "document.getElementById('notice').textContent : ''"
        assert g.js("return Module.pageShowsTexts") and g.js(notice) == "", "no page texts, or a notice before the pause"
        f.tap("PAUSE")
        ws.wait_until(lambda: g.js(notice) == "Paused", "the page to say the pause notice")
        g.wait_frames(3)
        for _ in range(3):
            g.wait_frames(2)
            assert g.probe(frames_alike), "the beam moved while paused"
        g.js("Module.onPictureSaved('Halvex_00009.png', '')")
        assert g.js(notice) == "Saved Halvex_00009.png", "the save's notice while paused"
        ws.wait_until(lambda: g.js(notice) == "Paused", "the pause notice back after the save's")
        f.tap("PAUSE")
        ws.wait_until(lambda: g.js(notice) == "", "the pause notice to go")
        g.wait_frames(3)
        assert not g.probe(frames_alike), "the beam stayed still after the second press"
        print("pause: the Pause control held the beam still and let it go on; the page said 'Paused' meanwhile, "
              "back after a save's notice, and unsaid it")


def main():
    folder = os.path.abspath(sys.argv[1])
    with ws.static_server(folder) as url:
        touch_viewports(url)
        two_fingers_one_control(url)
        lost_context(url)
        failure_advice(url)
        manifest(url)
    about(folder)
    with ws.static_server(folder) as url:
        saved_picture(url)
        pause(url)
        kiosk(url)
        demo(url)
    print("web_page_test: all checks passed")


if __name__ == "__main__":
    main()
