"""The page's whole-number scale on the screens people have, in headless
chromium with device emulation. Per row: the drawable is the canvas's box in
device pixels, so the browser shows it unscaled; the scale k, read from the
frame itself (the caption's P, 14 texels high, measured in device pixels), is
the smallest whole number that gives at least 1 CSS px per texel and at least
floor(box CSS height / 1080) CSS px; the logical size is the drawable / k;
the first capital of the caption (the caption's font), of "Press F1 for help"
(ncgibig) and of the lattice texts (ncgismall, after I) is drawn in sharp
k x k blocks, and each font's capitals are at least as tall in CSS px as on a
1920x1080 desktop: 14, 7 and 5.
Called as: scale_test.py <build-web folder> [row name...]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

# name, CSS width and height, device pixel ratio, mobile with a touch screen
ROWS = [
    ("phone portrait", 390, 844, 3, True),
    ("phone landscape", 844, 390, 3, True),
    ("small phone portrait", 360, 740, 4, True),
    ("small phone landscape", 740, 360, 4, True),
    ("old phone portrait", 320, 568, 2, True),
    ("old phone landscape", 568, 320, 2, True),
    ("tablet landscape", 1180, 820, 2, True),
    ("tablet portrait", 820, 1180, 2, True),
    ("tablet 4:3", 1024, 768, 2, True),
    ("laptop at 2", 1440, 900, 2, False),
    ("laptop at 1.25", 1536, 864, 1.25, False),
    ("desktop", 1920, 1080, 1, False),
    ("desktop at 1.5", 2560, 1440, 1.5, False),
    ("ultra-wide", 3440, 1440, 1, False),
    # A box 2160 CSS px high, where a texel must be two CSS pixels.
    ("4K window at 1", 3840, 2160, 1, False),
]

# Capital heights in texels: the caption's font, ncgibig, ncgismall.
CAPITALS = {"caption": 14, "hint": 7, "lattice": 5}

PROBES = """
window.__scale = {
  lit: {
    caption: (r, g, b) => r > 200 && g > 200 && b > 200,
    hint: (r, g, b) => r === 128 && g === 128 && b === 128,
    lattice: (r, g, b) => r > 200 && g > 200 && b > 200,
  },
  // The first glyph from x0 rightwards among the rows y0..y1 (from the top)
  // lit by that test: [left, right, top, bottom], or null.
  glyph: (kind, x0, y0, y1) => {
    const f = __probe.latest(), lit = __scale.lit[kind];
    const on = (x, y) => { const p = ((f.h - 1 - y) * f.w + x) * 4; return lit(f.px[p], f.px[p + 1], f.px[p + 2]); };
    let left = -1, top = f.h, bottom = -1;
    for (let x = x0; x < f.w; x++) {
      let any = false;
      for (let y = Math.max(0, y0); y <= Math.min(f.h - 1, y1); y++)
        if (on(x, y)) { any = true; top = Math.min(top, y); bottom = Math.max(bottom, y); }
      if (any && left < 0) left = x;
      if (!any && left >= 0) return [left, x - 1, top, bottom];
    }
    return null;
  },
  // Where the page shows the texts the layout may put the hint anywhere clear
  // of the pipe, whose rim shares its grey: the first glyph, from the top
  // left, as tall as a capital of k-texel blocks and no wider than a letter
  // (a piece of the rim is taller, or much wider).
  capital: (kind, k, tall) => {
    const f = __probe.latest(), h = 12 * k;
    for (let y0 = 0; y0 <= f.h - h; y0 = y0 === f.h - h ? f.h : Math.min(y0 + 2 * k, f.h - h))
      for (let x = 0, g; (g = __scale.glyph(kind, x, y0, y0 + h - 1)); x = g[1] + 1) {
        // Whole inside the rows looked at, unless they end at the frame's edge.
        const whole = (g[2] > y0 || y0 === 0) && (g[3] < y0 + h - 1 || y0 + h === f.h);
        if (whole && g[3] - g[2] + 1 === tall * k && g[1] - g[0] + 1 <= 8 * k) return g;
      }
    return null;
  },
  // Pixels of the box (from the top-left x, y) unlike the first pixel of the
  // k x k block they fall in, the blocks counted from the top-left corner of the frame.
  unlikeBlocks: (x0, y0, w, h, k) => {
    const f = __probe.latest();
    const at = (x, y) => ((f.h - 1 - y) * f.w + x) * 4;
    let n = 0;
    for (let y = y0; y < y0 + h; y++)
      for (let x = x0; x < x0 + w; x++) {
        const p = at(x, y), q = at(x - x % k, y - y % k);
        if (f.px[p] !== f.px[q] || f.px[p + 1] !== f.px[q + 1] || f.px[p + 2] !== f.px[q + 2]) n++;
      }
    return n;
  },
  box: () => {
    const r = Module.canvas.getBoundingClientRect();
    return [r.width, r.height, Module.canvas.width, Module.canvas.height, devicePixelRatio];
  },
};
"""


def check_glyph(driver, name, kind, glyph, start, k, ratio, heights):
    """A text's first capital on the held frame: where it should start, drawn
    in k x k blocks (its box widened to whole blocks), its height whole texels
    of k device px, and at least its 1920x1080 height in CSS px."""
    assert glyph, "%s: no %s text found" % (name, kind)
    x0, x1, y0, y1 = glyph
    assert start <= x0 < start + 4 * k, "%s: the %s text starts at x %d, not at %d" % (name, kind, x0, start)
    heights[kind] = y1 - y0 + 1
    bx, by = x0 - x0 % k, y0 - y0 % k
    unlike = driver.execute_script("return __scale.unlikeBlocks(%d, %d, %d, %d, %d)"
                                   % (bx, by, x1 + 1 - bx, y1 + 1 - by, k))
    assert unlike == 0, "%s: %d pixels of the %s's first glyph %r break its %dx%d blocks" % (name, unlike, kind, glyph, k, k)
    assert heights[kind] == CAPITALS[kind] * k, "%s: the %s's capital is %d device px, not %d texels of %d" \
        % (name, kind, heights[kind], CAPITALS[kind], k)
    css = heights[kind] / ratio
    assert css >= CAPITALS[kind], "%s: the %s's capitals are %.2f CSS px, below %d" % (name, kind, css, CAPITALS[kind])


def check_row(driver, url, name, width, height, ratio, touch):
    ws.emulate(driver, width, height, ratio, mobile=touch, touch=touch)
    ws.open_game(driver, url)
    driver.execute_script(PROBES)
    driver.execute_script("__halvex.keep = 1")
    ws.wait_until(lambda: driver.execute_script("return __halvex.kept.length > 0"), "a kept frame")

    # Every measurement of a picture is made on one frame, held still: the
    # newest one once the frames have the drawable's size.
    def settled():
        return driver.execute_script("const b = __scale.box(), f = __probe.latest();"
                                     "return f.w === b[2] && f.h === b[3] && (__probe.shot = f, true)")
    ws.wait_until(settled, name + ": a frame of the drawable's size")
    css_w, css_h, drawable_w, drawable_h, seen_ratio = driver.execute_script("return __scale.box()")
    assert seen_ratio == ratio, "%s: emulated ratio %r" % (name, seen_ratio)
    assert (drawable_w, drawable_h) == (round(css_w * ratio), round(css_h * ratio)), \
        "%s: a %dx%d drawable in a box of %.1fx%.1f CSS px at %g" % (name, drawable_w, drawable_h, css_w, css_h, ratio)
    frame = driver.execute_script("return [__probe.latest().w, __probe.latest().h]")
    assert frame == [drawable_w, drawable_h], "%s: frames of %r for a %dx%d drawable" % (name, frame, drawable_w, drawable_h)

    k = ws.expected_scale(ratio, css_h)

    # The caption's P gives the scale the program chose; where the page
    # shows the caption (a phone or a tablet) the frame has none, and the
    # hint's capital below tells the scale alone.
    heights = {}
    page = driver.execute_script("return !!Module.pageShowsTexts")
    if not page:
        def caption():
            return driver.execute_script("return __scale.glyph('caption', 0, 0, %d)" % (20 * k))
        left, right, top, bottom = ws.wait_until(caption, name + ": the caption")
        tall = bottom - top + 1
        assert tall == CAPITALS["caption"] * k, \
            "%s: the caption's P is %d device px tall, not %d x the scale %d" % (name, tall, CAPITALS["caption"], k)
        check_glyph(driver, name, "caption", (left, right, top, bottom), 0, k, ratio, heights)
    logical = (drawable_w // k, drawable_h // k)

    # "Press F1 for help" in grey at the bottom-left corner (where the page
    # shows the texts, wherever the layout puts it), on the same frame; the lattice texts, wherever the layout puts them, on a frame
    # after I: the new white text outside the pipe.
    if page:
        hint = driver.execute_script("return __scale.capital('hint', %d, %d)" % (k, CAPITALS["hint"]))
        start = hint[0] if hint else 0
    else:
        hint = driver.execute_script("return __scale.glyph('hint', 0, %d, %d)" % (drawable_h - 12 * k, drawable_h - 1))
        start = 0
    check_glyph(driver, name, "hint", hint, start, k, ratio, heights)
    driver.execute_script("__probe.before = __probe.shot; __probe.shot = null")
    ws.key(driver, "keyDown", "KeyI", "i", 0x49)
    ws.key(driver, "keyUp", "KeyI", "i", 0x49)
    x0, y0, _, _ = ws.new_text(driver, "__probe.before", k, name + ": the lattice texts", hold=True)
    lattice = driver.execute_script("return __scale.glyph('lattice', %d, %d, %d)" % (x0, y0, y0 + 7 * k - 1))
    check_glyph(driver, name, "lattice", lattice, x0, k, ratio, heights)
    caption = "%.2f" % (heights["caption"] / ratio) if page is False else "in the page"
    print("%s (%dx%d CSS px at %g): k %d, drawable %dx%d, logical %dx%d, capitals %s / %.2f / %.2f CSS px"
          % (name, width, height, ratio, k, drawable_w, drawable_h, logical[0], logical[1],
             caption, heights["hint"] / ratio, heights["lattice"] / ratio))


def main():
    folder, only = sys.argv[1], sys.argv[2:]
    with ws.static_server(folder) as url, ws.browser() as (driver, downloads):
        for row in ROWS:
            if not only or row[0] in only:
                check_row(driver, url, *row)
    print("scale_test.py: every row passed")


if __name__ == "__main__":
    main()
