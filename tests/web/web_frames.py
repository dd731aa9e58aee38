"""Presented frames of two browser builds compared, for a change that must not
change the pictures (the GL layer's, say). Each build runs at 1280x720 with a
virtual clock (performance.now advances 20 ms at each animation frame and not
otherwise, so every frame steps the beam by the same time) and the program's
fixed random seed; keys are pressed from inside the page at fixed frame
numbers, so both runs see the same input at the same frame. Per mode the
frame is compared pixel by pixel: equal, or the count of pixels that differ
and the largest difference per channel.
Usage: web_frames.py <build-web folder A> <build-web folder B>
(MODES="free space,help page" picks modes by name.)"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

# (mode, keys as (frame, KeyboardEvent.code, key, down), frame to keep)
MODES = [m for m in [
    ("free space", [], 40),
    ("lattice mode", [(5, "KeyI", "i", True), (7, "KeyI", "i", False)], 50),
    ("luminous sprites", [(5, "KeyI", "i", True), (7, "KeyI", "i", False), (9, "KeyL", "l", True),
                          (11, "KeyL", "l", False)], 60),
    ("phase space", [(5, "KeyA", "a", True), (7, "KeyA", "a", False)], 50),
    ("key 4 held", [(5, "Digit4", "4", True)], 45),
    ("help page", [(20, "F1", "F1", True), (22, "F1", "F1", False)], 22),
] if m[0] in os.environ.get("MODES", m[0]).split(",")]

EARLY_HOOK = """
let now = 1000;
performance.now = () => now;
const raf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (cb) => raf(() => { now += 20; cb(now); });
const h = window.__frames = {count: 0, keys: KEYS, keep: KEEP, kept: null};
let module;
Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
  module = m;
  m.onPresent = (gl) => {
    h.count++;
    for (const [frame, code, key, down] of h.keys)
      if (frame === h.count) window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {code: code, key: key}));
    if (h.count !== h.keep) return;
    const w = gl.drawingBufferWidth, ht = gl.drawingBufferHeight, px = new Uint8Array(w * ht * 4);
    gl.readPixels(0, 0, w, ht, gl.RGBA, gl.UNSIGNED_BYTE, px);
    h.kept = {w: w, h: ht, px: Array.from(px)};
  };
}});
"""


def frame(url, keys, keep):
    with ws.browser() as (driver, _):
        hook = EARLY_HOOK.replace("KEYS", json.dumps(keys)).replace("KEEP", str(keep))
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": hook})
        driver.get(url + "halvex.html")
        return ws.wait_until(lambda: driver.execute_script("return __frames.kept"), "frame %d" % keep, 120)


def main():
    a, b = (os.path.abspath(p) for p in sys.argv[1:3])
    with ws.static_server(a) as url_a, ws.static_server(b) as url_b:
        for mode, keys, keep in MODES:
            fa, fb = frame(url_a, keys, keep), frame(url_b, keys, keep)
            assert (fa["w"], fa["h"]) == (fb["w"], fb["h"])
            differ, most, lit, pairs = 0, [0, 0, 0], 0, {}
            pa, pb = fa["px"], fb["px"]
            for p in range(0, len(pa), 4):
                d = [abs(pa[p + c] - pb[p + c]) for c in range(3)]
                if pa[p] + pa[p + 1] + pa[p + 2]:
                    lit += 1
                if any(d):
                    differ += 1
                    most = [max(m, v) for m, v in zip(most, d)]
                    k = (tuple(pa[p:p + 3]), tuple(pb[p:p + 3]))
                    pairs[k] = pairs.get(k, 0) + 1
            if pairs:  # the most frequent (A's colour, B's colour) pairs
                print(sorted(pairs.items(), key=lambda kv: -kv[1])[:8])
            print("%-17s frame %d: %s (%d lit pixels)" % (
                mode, keep, "equal" if not differ else "%d pixels differ, at most %r per channel" % (differ, most),
                lit))


if __name__ == "__main__":
    main()
