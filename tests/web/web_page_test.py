"""The page around the game, for a touch user and beyond, in headless
chromium: on each touch viewport of the table, after a touch has woken the
corner buttons, every control is the element at its own centre, no two
overlap, each is a 44 CSS px target inside the viewport with its label inside
it, the drag hint wraps inside the viewport off every control and the pipe's
centre, and the line asking to turn shows exactly where the view is upright
and the sideways game box has the longer shorter side. Once: two fingers on one held control hold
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
    ("small phone portrait", 320, 568, 2), ("small phone landscape", 568, 320, 2),
    ("tablet landscape", 1180, 820, 2), ("tablet portrait", 820, 1180, 2),
    # Upright but near square: here the upright box is the larger, and the turn line must not show.
    ("near-square window", 600, 640, 2),
    # Upright, where the controls under the box leave it shorter than the
    # sideways one: the only row that asks to turn.
    ("small upright window", 400, 500, 2),
]

# Every control shown (the on-screen keys and the corner buttons) with its box,
# and the game box, the drag hint's and the turn line's.
BOXES = """
const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
const controls = Array.from(document.querySelectorAll('button[data-key], #corner button'))
  .filter((b) => b.offsetWidth > 0 && getComputedStyle(b).opacity !== '0');
return {
  controls: controls.map((b) => ({name: b.dataset.key || b.id, box: box(b),
                                  hit: (() => { const [x, y, w, h] = box(b);
                                                return document.elementFromPoint(x + w / 2, y + h / 2) === b; })(),
                                  fits: b.scrollWidth <= b.clientWidth && b.scrollHeight <= b.clientHeight})),
  game: box(document.getElementById('game')),
  hint: document.getElementById('drag-hint').hidden ? null : box(document.getElementById('drag-hint')),
  hintFits: document.getElementById('drag-hint').scrollWidth <= document.getElementById('drag-hint').clientWidth,
  turn: !document.getElementById('turn').hidden,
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


def touch_viewports(url):
    """Every row of the table, each with its turned twin measured for the
    turn line."""
    with ws.browser() as (driver, downloads):
        for name, width, height, ratio in TOUCH_VIEWPORTS:
            before = first_visit(driver, url, width, height, ratio)
            seen = driver.execute_script(BOXES)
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
            assert {"show-controls", "CTRL+S", "4"} <= {c["name"] for c in controls}, \
                "%s: controls missing from %r" % (name, [c["name"] for c in controls])
            hint = before["hint"]
            assert hint and before["hintFits"], "%s: no drag hint on a first visit, or cut" % name
            gx, gy, gw, gh = seen["game"]
            assert hint[0] >= 0 and hint[1] >= 0 and hint[0] + hint[2] <= vw and hint[1] + hint[3] <= vh, \
                "%s: the drag hint %r does not fit the %dx%d viewport" % (name, hint, vw, vh)
            assert not any(meet(hint, c["box"]) for c in controls), "%s: the drag hint lies under a control" % name
            assert not meet(hint, [gx + gw / 2 - 1, gy + gh / 2 - 1, 2, 2]), "%s: the hint covers the pipe's centre" \
                % name
            # The other orientation, as the same device turned.
            ws.emulate(driver, height, width, ratio, mobile=True, touch=True)
            ws.wait_until(lambda: driver.execute_script("return [innerWidth, innerHeight]") == [height, width],
                          "the turned viewport")
            turned = settled(driver)
            larger = width < height and min(turned["game"][2:]) > min(gw, gh)
            assert seen["turn"] == larger, "%s: the turn line %s, the box %.0fx%.0f here and %.0fx%.0f turned" % (
                name, "shown" if seen["turn"] else "not shown", gw, gh, turned["game"][2], turned["game"][3])
            print("%s (%dx%d at %g): %d controls each hit at its centre, none over another; game box %.0fx%.0f "
                  "(turned %.0fx%.0f), turn line %s; hint %.0fx%.0f" % (
                      name, width, height, ratio, len(controls), gw, gh, turned["game"][2], turned["game"][3],
                      "shown" if seen["turn"] else "not shown", hint[2], hint[3]))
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

def markdown_blocks(path):
    """The source's blocks as a reader sees them: (kind, text) for each
    heading, paragraph and list item, the Markdown's marks taken off."""
    blocks, para = [], []

    def plain(text):
        # Code spans are taken as they stand: a * inside one is no emphasis.
        parts = re.split(r"(`[^`]*`)", text)
        for i in range(0, len(parts), 2):
            parts[i] = re.sub(r"\*\*(.+?)\*\*", r"\1", parts[i])
            parts[i] = re.sub(r"(?<![\w*])[*_](.+?)[*_](?![\w*])", r"\1", parts[i])
        return "".join(p.strip("`") if i % 2 else p for i, p in enumerate(parts))

    def flush():
        if para:
            blocks.append(("p", plain(" ".join(para))))
            para.clear()
    for line in open(path, encoding="utf-8").read().splitlines():
        if not line.strip():
            flush()
        elif line.startswith("#"):
            flush()
            blocks.append(("h", plain(line.lstrip("#").strip())))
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
return Array.from(document.querySelectorAll('#about-text h1, #about-text h2, #about-text h3, #about-text h4,'
                                            + ' #about-text p, #about-text li'))
  .map((e) => [/^H/.test(e.tagName) ? 'h' : e.tagName.toLowerCase(), e.textContent.replace(/\\s+/g, ' ').trim()]);
"""


def about_panel(driver, where, source):
    """Opens the panel, compares its text with the source's, and closes it
    with Escape (the game going on) and with its Close button."""
    g = wt.Game(driver)
    shown = "return !document.getElementById('about').hidden"
    g.js("document.getElementById('about-open').click()")
    ws.wait_until(lambda: g.js(shown), where + ": the About panel")
    blocks = [tuple(b) for b in g.js(PANEL_BLOCKS)]
    expected = markdown_blocks(source)
    assert blocks == expected, "%s: the panel's text differs from %s:\n%r\n%r" % (where, source, blocks, expected)
    emphasis = g.js("return ['em', 'strong', 'code'].map((t) => document.querySelectorAll('#about-text ' + t).length)")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    assert emphasis[2] == text.count("`") // 2 and (emphasis[0] > 0) == ("*" in text), \
        "%s: emphasis and code not kept: %r" % (where, emphasis)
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


# ---- what only the program's side decides ---------------------------------------

def saved_picture(url):
    """Save shows a notice with the picture's name, the download's."""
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
        print("save: %r, and the download has that name" % said)


def kiosk(url):
    """?kiosk passes --kiosk (with its seconds as given); Quit is hidden;
    Escape and Q leave the program running; Ctrl+Alt+End ends it."""
    with ws.browser() as (driver, downloads):
        g = wt.Game(driver)
        for query, argument in (("?kiosk", ["--kiosk"]), ("?kiosk=60", ["--kiosk=60"])):
            ws.open_game(driver, url, "halvex.html" + query)
            assert g.js("return Module.arguments") == argument, g.js("return Module.arguments")
            quit_shown = g.js("return document.querySelector('button[data-key=\"Q\"]').offsetWidth > 0")
            assert not quit_shown, "the Quit control shows in kiosk mode"
        g.js("document.body.classList.add('controls-on')")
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
    """The Pause control holds the beam still, and a second press lets it go on."""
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
        f.tap("PAUSE")
        g.wait_frames(3)
        for _ in range(3):
            g.wait_frames(2)
            assert g.probe(frames_alike), "the beam moved while paused"
        f.tap("PAUSE")
        g.wait_frames(3)
        assert not g.probe(frames_alike), "the beam stayed still after the second press"
        print("pause: the Pause control held the beam still and let it go on")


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
