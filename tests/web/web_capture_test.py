"""Ctrl+S in the browser build at 1920x1080: the PNG arrives as a download and
equals the canvas pixel for pixel; it is encoded off the frame, and the
longest frame during a save is printed beside the median frame before it;
after 20 saves the JS heap (after a collection) is back within 1 MB of where
it was and the page's in-memory file system holds exactly what it held.
Saves close together on a clock that only moves at animation frames: every
download has a name of its own, exactly Halvex_NNNNN.png (the browser would
rename a second file of the same name "Halvex_NNNNN (1).png"), and the page
hears of each through Module.onPictureSaved.
Any console error fails the test.
Called as: web_capture_test.py <folder with halvex.html, halvex.js, halvex.wasm>"""
import base64
import glob
import json
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

CTRL = 2  # the DevTools modifier bit for Ctrl
WIDTH, HEIGHT = 1920, 1080

# The PNG (base64) against the frame it was taken from: 'equal' when they
# match in every pixel (and the frame is not all black).
COMPARE = """
const [data, done] = arguments;
const f = __halvex.saved;
if (!f) return done('no frame was presented after the picture was begun');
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
      if (png[p] !== f.px[q] || png[p + 1] !== f.px[q + 1] || png[p + 2] !== f.px[q + 2] || png[p + 3] !== 255) differ++;
      if (png[p] + png[p + 1] + png[p + 2] > 0) lit++;
    }
  done(differ === 0 && lit > 1000 ? 'equal' : differ + ' pixels differ, ' + lit + ' lit');
}, (e) => done('not a PNG: ' + e));
"""

# Bytes held by the files of the page's file system.
FS_BYTES = """
const FS = Module.FS;
let total = 0, files = 0;
const walk = (dir) => {
  for (const name of FS.readdir(dir)) {
    if (name === '.' || name === '..') continue;
    const path = (dir === '/' ? '' : dir) + '/' + name;
    if (path === '/dev' || path === '/proc') continue;
    const st = FS.lstat(path);
    if (FS.isDir(st.mode)) walk(path);
    else if (FS.isFile(st.mode)) { total += st.size; files++; }
  }
};
walk('/');
return [files, total];
"""


# Before the page's scripts: a clock that moves 20 ms at each animation frame
# and not otherwise; keys dispatched at fixed animation frames; the page's
# onPictureSaved calls recorded.
STEPPED_CLOCK = """
let now = 1000, frame = 0;
performance.now = () => now;
const raf = window.requestAnimationFrame.bind(window);
const saved = window.__saved = [];
window.requestAnimationFrame = (cb) => raf(() => {
  now += 20;
  frame++;
  for (const [at, code, key, down] of KEYS)
    if (at === frame)
      window.dispatchEvent(new KeyboardEvent(down ? 'keydown' : 'keyup', {code: code, key: key, ctrlKey: true}));
  cb(now);
});
let module;
Object.defineProperty(window, 'Module', {configurable: true, get: () => module, set: (m) => {
  module = m;
  m.onPictureSaved = (name, error) => saved.push([name, error]);
}});
"""
STEP_FRAMES = 15  # the screenshot number's step, 0.3 s, in frames of 20 ms


def close_saves(url):
    """Two pairs of saves, each pair's two saves 4 frames apart and the pairs 8
    frames apart: a change of the clock's screenshot number falls inside at
    most one pair, so at least one pair is made within one clock step."""
    start = 60
    keys = [[start, "ControlLeft", "Control", True]]
    for k in range(4):
        keys += [[start + 1 + 4 * k, "KeyS", "s", True], [start + 3 + 4 * k, "KeyS", "s", False]]
    keys.append([start + 18, "ControlLeft", "Control", False])
    assert 4 + 8 < STEP_FRAMES
    with ws.browser() as (driver, downloads):
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": STEPPED_CLOCK.replace("KEYS", json.dumps(keys))})
        driver.get(url + "halvex.html")
        saved = ws.wait_until(lambda: len(driver.execute_script("return __saved")) >= 4 and
                              driver.execute_script("return __saved"), "four pictures saved", 120)
        names = sorted(name for name, _ in saved)
        assert len(set(names)) == 4, "four saves handed to the browser under the names %r" % names
        assert all(error == "" for _, error in saved), "onPictureSaved heard %r" % saved
        try:
            ws.wait_until(lambda: len(downloaded(downloads)) >= 4 and
                          not glob.glob(os.path.join(downloads, "*.crdownload")), "four downloads", 60)
        except AssertionError:
            raise AssertionError("downloads %r for the saves %r" % (os.listdir(downloads), names))
        files = sorted(os.path.basename(p) for p in downloaded(downloads))
        bad = [n for n in files if not re.fullmatch(r"Halvex_\d{5}\.png", n)]
        assert files == names and not bad, "downloads %r for the saves %r" % (files, names)
        print("close saves: four downloads, four names (%s), each told to the page" % ", ".join(names))
        no_console_errors(driver)


def downloaded(downloads):
    return sorted(p for p in glob.glob(os.path.join(downloads, "Halvex_*.png")))


def save(driver, downloads):
    """Ctrl+S; returns the new download's path once it is whole."""
    before = set(downloaded(downloads))
    ws.key(driver, "keyDown", "ControlLeft", "Control", 0x11, CTRL)
    ws.key(driver, "keyDown", "KeyS", "s", 0x53, CTRL)
    new = ws.wait_until(lambda: [p for p in downloaded(downloads) if p not in before], "the PNG download", 60)
    ws.key(driver, "keyUp", "KeyS", "s", 0x53, CTRL)
    ws.key(driver, "keyUp", "ControlLeft", "Control", 0x11)
    # Two pumps see the keys let go, so the next Ctrl+S is a new press.
    pump = driver.execute_script("return Module.halvex.lastPump")
    for _ in range(2):
        pump = ws.wait_until(lambda: driver.execute_script("return Module.halvex.lastPump") > pump and
                             driver.execute_script("return Module.halvex.lastPump"), "a pump")
    assert len(new) == 1, new
    ws.wait_until(lambda: not glob.glob(os.path.join(downloads, "*.crdownload")), "the download to end", 60)
    return new[0]


def heap(driver):
    """The JS heap in use after a full collection, in bytes."""
    driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    return driver.execute_cdp_cmd("Runtime.getHeapUsage", {})["usedSize"]


def no_console_errors(driver):
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    assert not errors, "console errors: %r" % errors


def full_hd_saves(url):
    with ws.browser(WIDTH, HEIGHT) as (driver, downloads):
        ws.open_game(driver, url)
        driver.execute_cdp_cmd("HeapProfiler.enable", {})
        frames = lambda: driver.execute_script("return __halvex.frames")  # noqa: E731

        # The picture: equal to the frame on the canvas, named Halvex_NNNNN.png.
        path = save(driver, downloads)
        name = os.path.basename(path)
        assert len(name) == len("Halvex_00000.png") and name[7:12].isdigit(), name
        with open(path, "rb") as f:
            png = f.read()
        verdict = driver.execute_async_script(COMPARE, base64.b64encode(png).decode())
        assert verdict == "equal", "the saved PNG is not the canvas: " + verdict
        print("Ctrl+S: %s downloaded (%d bytes), equal to the %dx%d canvas pixel for pixel" %
              (name, len(png), WIDTH, HEIGHT))
        driver.execute_script("__halvex.saved = null")

        # The frames around one save: the longest against the median before
        # it, with the frame hook only counting (its read-back of the saved
        # frame would take longer than the save).
        driver.execute_script("""
            const t = __halvex;
            t.hook = Module.onPresent;
            Module.onPresent = () => { t.frames++; t.times.push(performance.now()); };
        """)
        start = frames()
        ws.wait_until(lambda: frames() >= start + 60, "60 frames")
        first = driver.execute_script("return __halvex.times.length")
        save(driver, downloads)
        settled = frames()
        ws.wait_until(lambda: frames() >= settled + 10, "10 frames after the download")
        times = driver.execute_script("return __halvex.times")
        before = [b - a for a, b in zip(times[first - 60:first - 1], times[first - 59:first])]
        during = [b - a for a, b in zip(times[first - 1:-1], times[first:])]
        driver.execute_script("Module.onPresent = __halvex.hook")
        print("figure: 1920x1080 Ctrl+S: longest frame %.1f ms during the save, median %.1f ms before it" %
              (max(during), statistics.median(before)))

        # 20 more saves: the heap returns and the file system is unchanged.
        fs_before = driver.execute_script(FS_BYTES)
        heap_before = heap(driver)
        for _ in range(20):
            save(driver, downloads)
        assert len(downloaded(downloads)) == 22, downloaded(downloads)
        fs_after = driver.execute_script(FS_BYTES)
        assert fs_after == fs_before, "the file system held %r before 20 saves, %r after" % (fs_before, fs_after)
        seen = []

        def heap_back():
            seen[:] = [heap(driver)]
            return seen[0] - heap_before < 1 << 20
        try:
            ws.wait_until(heap_back, "the JS heap to return within 1 MB", 60)
        except AssertionError:
            raise AssertionError("JS heap %.2f MB before 20 saves, %.2f MB after" %
                                 (heap_before / 2**20, seen[0] / 2**20))
        print("20 saves: JS heap %.2f MB before, %.2f MB after; file system %d files, %d bytes, unchanged" %
              (heap_before / 2**20, seen[0] / 2**20, fs_after[0], fs_after[1]))
        no_console_errors(driver)


def main(folder):
    with ws.static_server(folder) as url:
        full_hd_saves(url)
        close_saves(url)


if __name__ == "__main__":
    main(sys.argv[1])
