"""The page's frame against the floor (tests/bench/floor.html: the same
primitives, one upload and one draw per kind, no program logic), measured in
one headless chromium run at 1280x720 (software WebGL): main-thread work per
frame (from the animation frame's start to the end of the frame's GL calls)
and the presented-frame interval, median and 95th percentile, in free space,
lattice mode and luminous sprites, at full speed and with the CPU slowed four
times (Emulation.setCPUThrottlingRate); then the ratios, Halvex over floor.
Also page load to Halvex's first frame and the site's size. A benchmark: it
prints figures and judges nothing.
Usage: web_bench.py <build-web folder> [seconds per measurement, default 5]"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
import web_figures  # noqa: E402  (its hook times Halvex's frames)
import web_session as ws  # noqa: E402

# (mode, floor's ?mode=, keys that lead to it from the mode before)
MODES = [("free space", "free", []), ("lattice mode", "lattice", ["i"]), ("luminous sprites", "sprites", ["i", "l"])]
KEYS = {"i": ("KeyI", "i", 0x49), "l": ("KeyL", "l", 0x4C)}


def quantiles(values):
    values = sorted(values)
    if not values:
        return float("nan"), float("nan")
    return statistics.median(values), values[int(0.95 * (len(values) - 1))]


def intervals(times):
    return [b - a for a, b in zip(times, times[1:])]


def measure(driver, seconds, reset, read):
    """Work and interval quantiles over `seconds` after a settling second."""
    time.sleep(1.0)
    driver.execute_script(reset)
    time.sleep(seconds)
    work, times = driver.execute_script(read)
    return quantiles(work), quantiles(intervals(times))


def halvex(driver, url, seconds):
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": web_figures.EARLY_HOOK})
    driver.get(url + "halvex.html")
    first = ws.wait_until(lambda: driver.execute_script("return window.__figures && __figures.first"),
                          "Halvex's first frame", 60)
    rows = {}
    for mode, _, keys in MODES:
        for k in keys:
            code, key, vk = KEYS[k]
            ws.key(driver, "keyDown", code, key, vk)
            time.sleep(0.1)
            ws.key(driver, "keyUp", code, key, vk)
        rows[mode] = measure(driver, seconds, "__figures.work = []; __figures.presents = [];",
                             "return [__figures.work, __figures.presents]")
    return rows, first


def floor(driver, url, seconds):
    rows = {}
    for mode, name, _ in MODES:
        driver.get(url + "floor.html?mode=" + name)
        ws.wait_until(lambda: driver.execute_script("return window.__floor && __floor.work.length > 2"),
                      "the floor's frames")
        rows[mode] = measure(driver, seconds, "__floor.work = []; __floor.starts = [];",
                             "return [__floor.work, __floor.starts]")
    return rows


def main():
    folder = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    sizes = {f: os.path.getsize(os.path.join(folder, f)) for f in ("halvex.html", "halvex.js", "halvex.wasm")}
    with ws.static_server(folder) as site, ws.static_server(HERE) as bench, ws.browser() as (driver, _):
        results = []
        for rate in (1, 4):
            driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
            h, first = halvex(driver, site, seconds)
            results.append((rate, h, floor(driver, bench, seconds), first))
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
    print("%-17s %4s | %-21s %-21s %6s | %-21s %-21s %6s" % (
        "mode", "cpu", "work Halvex med/p95", "work floor med/p95", "ratio",
        "interval Halvex", "interval floor", "ratio"))
    for rate, h, f, _ in results:
        for mode, _, _ in MODES:
            (hw, hi), (fw, fi) = h[mode], f[mode]
            print("%-17s %3dx | %7.2f / %7.2f ms   %7.2f / %7.2f ms   %5.2fx | %7.1f / %7.1f ms   %7.1f / %7.1f ms   "
                  "%5.2fx" % (mode, rate, hw[0], hw[1], fw[0], fw[1], hw[0] / fw[0], hi[0], hi[1], fi[0], fi[1],
                              hi[0] / fi[0]))
    for rate, _, _, first in results:
        print("page load to first frame (cpu %dx): %.0f ms" % (rate, first))
    print("site: %s, %.2f MB in all" % (", ".join("%s %d bytes" % kv for kv in sizes.items()),
                                         sum(sizes.values()) / 1e6))


if __name__ == "__main__":
    main()
