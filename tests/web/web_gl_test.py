"""The browser build's GL layer in the page, in headless chromium:
- the font textures as WebGL was given them (every level of each), equal
  level by level to the desktop build's after the digit re-levelling: the
  same digests as tests/render/digit_levels.txt, which the desktop render test
  checks on real OpenGL;
- a lost WebGL context (WEBGL_lose_context) and its return: the beam shows
  again and the caption is the same pixels as before the loss; a return that
  fails says so over the page, with a Reload button. No console error;
- what the module hands the page: its tables once at the start
  (Module.onTables, the same record as Module.halvex.tables), their key rows
  those of support/gfx_opengl/key_table.h in its order; the run's end through
  Module.onEnd: (0, null) after Q, (1, {step: 'create_context', message})
  when the browser gives no WebGL.
Called as: web_gl_test.py <folder with halvex.html, halvex.js, halvex.wasm>"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402
import web_test  # noqa: E402

DIGESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "render", "digit_levels.txt")
FONTS = ["ncgibig", "ncgismall", "captionfont"]

# Before the page's scripts: every RGBA level WebGL is given, by texture in
# the order textures are made (the fonts are the first three).
UPLOADS = """
const u = window.__uploads = {textures: [], levels: new Map()};
const proto = WebGLRenderingContext.prototype, create = proto.createTexture, bind = proto.bindTexture,
      image = proto.texImage2D;
let bound = null;
proto.createTexture = function () { const t = create.call(this); u.textures.push(t); u.levels.set(t, []); return t; };
proto.bindTexture = function (target, t) { bound = t; return bind.apply(this, arguments); };
proto.texImage2D = function (target, level, internal, w, h, border, format, type, pixels) {
  if (arguments.length === 9 && format === this.RGBA && pixels && u.levels.has(bound))
    u.levels.get(bound)[level] = {w: w, h: h, px: pixels.slice()};
  return image.apply(this, arguments);
};
"""

# FNV-1a, 32 bits, over a level's bytes, as the desktop test computes it.
DIGEST = """
const fnv = (bytes) => { let h = 0x811c9dc5; for (const b of bytes) h = Math.imul(h ^ b, 16777619) >>> 0; return h; };
return __uploads.textures.slice(0, 3).map((t) => __uploads.levels.get(t).map((l) => [l.w, l.h, fnv(l.px)]));
"""


def read_digests():
    want = {}
    with open(DIGESTS) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                font, level, size, digest = line.split()
                want[(font, int(level))] = (size, int(digest, 16))
    return want


def texture_levels(url):
    with ws.browser() as (driver, _):
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": UPLOADS})
        ws.open_game(driver, url)
        got = driver.execute_script(DIGEST)
        want = read_digests()
        for font, levels in zip(FONTS, got):
            assert len(levels) > 1, "%s: only level 0 was given to WebGL" % font
            for level, (w, h, digest) in enumerate(levels):
                key = (font, level)
                assert key in want, "%s level %d is not in %s" % (font, level, DIGESTS)
                size = "%dx%d" % (w, h)
                assert want[key] == (size, digest), "%s level %d: page %s %08x, desktop %s %08x" % (
                    font, level, size, digest, want[key][0], want[key][1])
            assert len(levels) == len([k for k in want if k[0] == font]), "%s: levels missing" % font
            assert (levels[-1][0], levels[-1][1]) == (1, 1), "%s: the chain stops before 1x1" % font
        print("textures: every level of the three fonts as the desktop's software chain makes them (%s levels)"
              % ", ".join(str(len(levels)) for levels in got))
        web_test.no_console_errors(driver, "the texture check")




def caption(g):
    """The caption's pixels (the top-left 300x40 box) of the newest frame."""
    return g.js("""const f = __probe.latest(), out = [];
                   for (let y = 0; y < 40; y++) for (let x = 0; x < 300; x++) {
                     const p = ((f.h - 1 - y) * f.w + x) * 4; out.push(f.px[p], f.px[p + 1], f.px[p + 2]); }
                   return out;""")


def lost_context(url):
    with ws.browser() as (driver, _):
        ws.open_game(driver, url)
        g = web_test.Game(driver)
        g.js("__halvex.keep = 2")
        g.wait_frames()
        web_test.round_beam(g)
        before = caption(g)
        assert sum(before) > 1000, "no caption before the loss"
        g.js("window.__lose = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');"
             "__lose.loseContext()")
        ws.wait_until(lambda: g.js("return Module.canvas.getContext('webgl').isContextLost()"), "the context lost")
        frames = g.frames()
        g.js("__lose.restoreContext()")
        ws.wait_until(lambda: g.frames() > frames + 3, "frames after the context came back")
        g.js("__halvex.kept = []")
        g.wait_frames()
        web_test.round_beam(g)
        after = caption(g)
        differ = sum(1 for a, b in zip(before, after) if a != b)
        assert differ == 0, "the caption after the context came back differs in %d bytes" % differ
        print("lost context: back with a round beam and the caption pixel for pixel as before")
        web_test.no_console_errors(driver, "the lost and restored context")

        # A return that fails (the shaders do not link this time): said over
        # the page, with a Reload button.
        g.js("__lose.loseContext()")
        ws.wait_until(lambda: g.js("return Module.canvas.getContext('webgl').isContextLost()"), "the context lost")
        g.js("WebGLRenderingContext.prototype.getProgramParameter = () => false; __lose.restoreContext()")
        text = ws.wait_until(lambda: g.js("const a = document.querySelector('[role=alert]');"
                                          "return a && a.textContent"), "the restore failure message")
        assert "could not be restored" in text and "Reload" in text, text
        assert g.js("return document.activeElement.textContent") == "Reload", "the Reload button has no focus"
        print("lost context, return failed: %r" % text)


# Before the page's scripts: every onTables and onEnd call recorded, the
# page's own handlers still called.
HAND_OVER = """
const seen = window.__seen = {tables: [], ends: []};
let module;
Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
  if (m === module) return;  // halvex.js's own `Module = Module`
  module = m;
  const tables = m.onTables, end = m.onEnd;
  m.onTables = (t) => { seen.tables.push(t); if (tables) tables(t); };
  m.onEnd = (status, failure) => { seen.ends.push([status, failure]); if (end) end(status, failure); };
}});
"""


def hand_over(url):
    with ws.browser() as (driver, _):
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": HAND_OVER})
        ws.open_game(driver, url)
        g = web_test.Game(driver)
        assert g.js("return __seen.tables.length") == 1, "onTables called %d times" % g.js(
            "return __seen.tables.length")
        assert g.js("return __seen.tables[0] === Module.halvex.tables"), "onTables was given another record"
        tables = g.js("return Module.halvex.tables")
        want = ws.key_tables()["keys"]
        for i, (got, row) in enumerate(zip(tables["keys"], want)):
            assert got == row, "key row %d: page %r, table %r" % (i, got, row)
        assert len(tables["keys"]) == len(want), "%d key rows, the table has %d" % (len(tables["keys"]), len(want))
        assert tables["buttons"] == {"left": 1, "right": 2, "middle": 16}, tables["buttons"]
        assert g.js("return __seen.ends.length") == 0, "onEnd while running"
        ws.key(driver, "keyDown", "KeyQ", "q", 0x51)
        ends = ws.wait_until(lambda: g.js("return __seen.ends"), "onEnd after Q")
        assert ends == [[0, None]], "onEnd after Q: %r" % ends
        print("hand-over: the tables once, %d key rows as the key table has them; Q: onEnd(0, null)" % len(want))
    with ws.browser(webgl=False) as (driver, _):
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": HAND_OVER})
        driver.get(url + "halvex.html")
        ends = ws.wait_until(lambda: driver.execute_script("return __seen.ends"), "onEnd without WebGL", 60)
        want = [[1, {"step": "create_context", "message": "Can't Create A GL Rendering Context."}]]
        assert ends == want, "onEnd without WebGL: %r" % ends
        print("no WebGL: onEnd(1, %r)" % ends[0][1])


def main():
    folder = os.path.abspath(sys.argv[1])
    with ws.static_server(folder) as url:
        texture_levels(url)
        lost_context(url)
        hand_over(url)
    print("web_gl_test: all checks passed")


if __name__ == "__main__":
    main()
