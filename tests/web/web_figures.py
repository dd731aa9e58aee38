"""Figures for the browser build, printed, not judged: page load to the first
presented frame; frame interval (display-paced) and frame work time (from the
animation frame's start to the frame's presentation) as median and 95th
percentile at 1280x720 in headless chromium for free space, lattice mode and
luminous sprites; the sizes of the three files. Beside them, the SDL build's
work time per frame in the same modes from halvex-replay (unpaced, virtual
clock, offscreen driver), when its path is given.
Usage: web_figures.py <build-web folder> [halvex-replay] [seconds per mode, default 5]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

# Runs before the page's own scripts: every animation frame's start and every
# presentation is timed, the first presentation against the navigation start.
EARLY_HOOK = """
const f = window.__figures = {starts: [], presents: [], work: [], first: 0};
const raf = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (cb) => raf((t) => { f.starts.push(performance.now()); cb(t); });
let module;
Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
  module = m;
  m.onPresent = () => {
    const now = performance.now();
    if (!f.first) f.first = now;
    if (f.starts.length) f.work.push(now - f.starts[f.starts.length - 1]);
    f.presents.push(now);
  };
}});
"""

MODES = [("free space", []), ("lattice mode", ["i"]), ("luminous sprites", ["i", "l"])]
KEYS = {"i": ("KeyI", "i", 0x49), "l": ("KeyL", "l", 0x4C)}


def quantiles(values):
    values = sorted(values)
    return statistics.median(values), values[int(0.95 * (len(values) - 1))]


def browser_figures(folder, seconds):
    rows = []
    with ws.static_server(folder) as url, ws.browser() as (driver, _):
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": EARLY_HOOK})
        driver.get(url + "halvex.html")
        first = ws.wait_until(lambda: driver.execute_script("return __figures.first"), "the first frame", 60)
        print("page load to first frame: %.0f ms" % first)
        for mode, keys in MODES:
            for k in keys:
                code, key, vk = KEYS[k]
                ws.key(driver, "keyDown", code, key, vk)
                time.sleep(0.1)
                ws.key(driver, "keyUp", code, key, vk)
            time.sleep(1.0)  # the mode settles (a new matched beam, the ring map) before it is timed
            driver.execute_script("__figures.presents = []; __figures.work = [];")
            time.sleep(seconds)
            presents, work = driver.execute_script("return [__figures.presents, __figures.work]")
            intervals = [b - a for a, b in zip(presents, presents[1:])]
            rows.append((mode, quantiles(intervals), quantiles(work), len(presents)))
    return rows


def replay_figures(replay, frames=600):
    figures = {}
    with tempfile.TemporaryDirectory() as work:
        for mode, keys in MODES:
            script = os.path.join(work, "keys.txt")
            with open(script, "w") as f:
                for i, k in enumerate(keys):
                    f.write("%d press %s\n" % (2 * i, k.upper()))
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
            start = time.monotonic()
            subprocess.run([replay, "--keys", script, "--frames", str(frames), "--size", "1280x720", "--dir", work],
                           check=True, env=env, stdout=subprocess.DEVNULL)
            figures[mode] = (time.monotonic() - start) * 1000 / frames
    return figures


def main():
    folder = os.path.abspath(sys.argv[1])
    replay = sys.argv[2] if len(sys.argv) > 2 else ""
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    sizes = {f: os.path.getsize(os.path.join(folder, f)) for f in ("halvex.html", "halvex.js", "halvex.wasm")}
    rows = browser_figures(folder, seconds)
    sdl = replay_figures(replay) if replay else {}
    print("%-17s %20s %20s %8s %22s" % ("1280x720", "interval med/p95 ms", "work med/p95 ms", "frames",
                                         "SDL replay ms/frame"))
    for mode, (i_med, i_p95), (w_med, w_p95), n in rows:
        print("%-17s %9.1f /%8.1f %10.2f /%8.2f %8d %22s" % (mode, i_med, i_p95, w_med, w_p95, n,
                                                            "%.2f" % sdl[mode] if mode in sdl else "-"))
    total = sum(sizes.values())
    print("files: " + ", ".join("%s %d B" % kv for kv in sizes.items()) + "; total %d B (%.2f MB)" % (total, total / 1e6))


if __name__ == "__main__":
    main()
