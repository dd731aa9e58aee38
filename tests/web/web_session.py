"""The browser build in a real browser: a static server on 127.0.0.1 for the
folder with halvex.html, halvex.js and halvex.wasm, and Debian's headless
chromium with software WebGL, driven through chromedriver (DevTools protocol).
Shared by the browser test and the figures script."""
import contextlib
import functools
import http.server
import os
import re
import shutil
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Server:
    """A static server for folder on 127.0.0.1 at a free port, at .url, until stop()."""

    def __init__(self, folder):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        if self.thread:
            self.server.shutdown()
            self.server.server_close()
            self.thread.join()
            self.thread = None


@contextlib.contextmanager
def static_server(folder):
    """Serves folder on 127.0.0.1 at a free port; yields the base URL."""
    server = Server(folder)
    try:
        yield server.url
    finally:
        server.stop()


class Quiet(http.server.SimpleHTTPRequestHandler):

    def log_message(self, *args):
        pass


def chromium_path():
    for name in (os.environ.get("HALVEX_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no chromium on PATH (set HALVEX_CHROMIUM)")


@contextlib.contextmanager
def browser(width=1280, height=720, webgl=True, touch=False):
    """A fresh headless chromium with its own profile and download folder;
    yields (driver, download_folder)."""
    profile = tempfile.mkdtemp(prefix="halvex-chromium-")
    downloads = os.path.join(profile, "downloads")
    os.mkdir(downloads)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium_path()
    flags = ["--headless=new", "--window-size=%d,%d" % (width, height), "--user-data-dir=" + profile,
             "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-first-run", "--disable-quic", "--disable-extensions", "--hide-scrollbars",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--disable-backgrounding-occluded-windows"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium's sandbox refuses to run as root
    if not webgl:
        flags.append("--disable-webgl")
    for f in flags:
        options.add_argument(f)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    try:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        if touch:
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        yield driver, downloads
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def emulate(driver, width, height, ratio, mobile=False, touch=False):
    """Makes the page a device: a viewport of width x height CSS pixels at a
    device pixel ratio, in the orientation its shape gives, with or without
    a touch screen (five touch points)."""
    portrait = height > width
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile,
        "screenOrientation": {"type": "portraitPrimary" if portrait else "landscapePrimary",
                              "angle": 0 if portrait else 90}})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})


def wait_until(check, what, timeout=30.0):
    """Polls check() until it gives a true value, which it returns."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


# Page-side helpers: a hook on every presented frame that counts frames and
# keeps their times and (when keep is on) the pixels of the last few, and
# probes that read the newest kept frame with the origin at the top left.
PAGE_HOOK = """
const t = window.__halvex = {frames: 0, times: [], keep: 0, kept: [], clicks: [], saving: false, saved: null, unprevented: []};
Module.onPresent = (gl) => {
  t.frames++;
  t.times.push(performance.now());
  const saving = t.saving;
  t.saving = false;
  if (!t.keep && !saving) return;
  const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, px = new Uint8Array(w * h * 4);
  gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
  const frame = {w: w, h: h, px: px, number: t.frames};
  if (saving) t.saved = frame;
  if (!t.keep) return;
  t.kept.push(frame);
  if (t.kept.length > t.keep) t.kept.shift();
};
// A screenshot's picture is begun (createImageData) in the frame it is taken
// from, before that frame is presented: the next presented frame is t.saved.
// Its download starts later, with a link's click, once the PNG is encoded.
const createImageData = CanvasRenderingContext2D.prototype.createImageData;
CanvasRenderingContext2D.prototype.createImageData = function (...args) {
  t.saving = true;
  return createImageData.apply(this, args);
};
const click = HTMLAnchorElement.prototype.click;
HTMLAnchorElement.prototype.click = function () { t.clicks.push(t.frames); return click.call(this); };
window.addEventListener('keydown', (e) => { if (!e.defaultPrevented) t.unprevented.push(e.code); });
const at = (f, x, y) => ((f.h - 1 - y) * f.w + x) * 4;
window.__probe = {
  // The frame probed: a screenshot when one was taken (see shot below), else the newest kept.
  latest: () => __probe.shot || t.kept[t.kept.length - 1],
  shot: null,
  // Pixels in a rectangle for which test(r, g, b) holds.
  countIf: (test, x0, y0, w, h) => {
    const f = __probe.latest();
    let n = 0;
    for (let y = y0; y < y0 + h; y++)
      for (let x = x0; x < x0 + w; x++) {
        const p = at(f, x, y);
        if (test(f.px[p], f.px[p + 1], f.px[p + 2])) n++;
      }
    return n;
  },
  // Pixels of exactly the colour 0xRRGGBB in a rectangle.
  count: (colour, x0, y0, w, h) =>
    __probe.countIf((r, g, b) => r === colour >> 16 && g === ((colour >> 8) & 255) && b === (colour & 255), x0, y0, w, h),
  // Mean brightness 0..1 of a rectangle.
  mean: (x0, y0, w, h) => {
    const f = __probe.latest();
    let sum = 0;
    for (let y = y0; y < y0 + h; y++)
      for (let x = x0; x < x0 + w; x++) {
        const p = at(f, x, y);
        sum += f.px[p] + f.px[p + 1] + f.px[p + 2];
      }
    return sum / (3 * 255 * w * h);
  },
  // The white pixels of the newest frame that were not white in the frame
  // before (texts drawn since), leaving out the pipe, where the moving
  // particles are (a pixel lies inside it where rim-grey pixels lie on all
  // four sides along its row and column), gathered into blocks: pixels
  // within 8 texels of k px across or 16 down of each other are one block
  // (a line's letters, a paragraph's lines). The blocks' boxes, [left, top,
  // right, bottom] each. Where the page reshapes the game box for the new
  // texts the frame before has another size, and every white pixel is new.
  newText: (before, k) => {
    const f = __probe.latest(), white = (g, p) => g.px[p] > 200 && g.px[p + 1] > 200 && g.px[p + 2] > 200;
    const resized = before.w !== f.w || before.h !== f.h;
    const rowMin = new Int32Array(f.h).fill(f.w), rowMax = new Int32Array(f.h).fill(-1);
    const colMin = new Int32Array(f.w).fill(f.h), colMax = new Int32Array(f.w).fill(-1);
    for (let y = 0; y < f.h; y++)
      for (let x = 0; x < f.w; x++) {
        const p = at(f, x, y);
        if (f.px[p] !== 128 || f.px[p + 1] !== 128 || f.px[p + 2] !== 128) continue;
        rowMin[y] = Math.min(rowMin[y], x), rowMax[y] = Math.max(rowMax[y], x);
        colMin[x] = Math.min(colMin[x], y), colMax[x] = Math.max(colMax[x], y);
      }
    // Cells of 4 x 4 texels holding a new pixel, joined to cells up to two
    // across and four down.
    const c = 4 * k, cw = Math.ceil(f.w / c), ch = Math.ceil(f.h / c), cells = new Map();
    for (let y = 0; y < f.h; y++)
      for (let x = 0; x < f.w; x++) {
        const p = at(f, x, y);
        if (!white(f, p) || (!resized && white(before, p))) continue;
        if (rowMin[y] < x && x < rowMax[y] && colMin[x] < y && y < colMax[x]) continue;
        const i = Math.floor(y / c) * cw + Math.floor(x / c), b = cells.get(i);
        if (!b) cells.set(i, [x, y, x, y]);
        else cells.set(i, [Math.min(b[0], x), Math.min(b[1], y), Math.max(b[2], x), Math.max(b[3], y)]);
      }
    const seen = new Set(), boxes = [];
    for (const start of cells.keys()) {
      if (seen.has(start)) continue;
      seen.add(start);
      const todo = [start];
      let box = cells.get(start).slice();
      while (todo.length) {
        const i = todo.pop(), cx = i % cw, cy = Math.floor(i / cw), b = cells.get(i);
        box = [Math.min(box[0], b[0]), Math.min(box[1], b[1]), Math.max(box[2], b[2]), Math.max(box[3], b[3])];
        for (let dy = -4; dy <= 4; dy++)
          for (let dx = -2; dx <= 2; dx++) {
            const nx = cx + dx, ny = cy + dy, j = ny * cw + nx;
            if (nx < 0 || ny < 0 || nx >= cw || ny >= ch || seen.has(j) || !cells.has(j)) continue;
            seen.add(j);
            todo.push(j);
          }
      }
      boxes.push(box);
    }
    return boxes;
  },
  // rms spread in x and y of the white pixels within radius r of (cx, cy), and their count.
  spread: (cx, cy, r) => {
    const f = __probe.latest(), xs = [], ys = [];
    for (let y = cy - r; y <= cy + r; y++)
      for (let x = cx - r; x <= cx + r; x++) {
        if ((x - cx) ** 2 + (y - cy) ** 2 > r * r) continue;
        const p = at(f, x, y);
        if (f.px[p] > 200 && f.px[p + 1] > 200 && f.px[p + 2] > 200) { xs.push(x); ys.push(y); }
      }
    const n = xs.length, mx = xs.reduce((a, v) => a + v, 0) / n, my = ys.reduce((a, v) => a + v, 0) / n;
    const rms = (vs, m) => Math.sqrt(vs.reduce((a, v) => a + (v - m) ** 2, 0) / n);
    return n ? [rms(xs, mx), rms(ys, my), n] : [0, 0, 0];
  },
};
"""


def screenshot_to_probe(driver):
    """Puts what the browser shows (a DevTools screenshot, not the GL read-back)
    where the probes read, until clear_screenshot."""
    verdict = driver.execute_async_script("""
        const [data, done] = arguments;
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        createImageBitmap(new Blob([bytes], {type: 'image/png'})).then((bitmap) => {
          const c = document.createElement('canvas');
          c.width = bitmap.width; c.height = bitmap.height;
          const ctx = c.getContext('2d');
          ctx.drawImage(bitmap, 0, 0);
          const top = ctx.getImageData(0, 0, c.width, c.height).data, px = new Uint8Array(top.length), row = c.width * 4;
          for (let y = 0; y < c.height; y++) px.set(top.subarray(y * row, (y + 1) * row), (c.height - 1 - y) * row);
          __probe.shot = {w: c.width, h: c.height, px: px};
          done('ok');
        }, (e) => done(String(e)));
    """, driver.get_screenshot_as_base64())
    assert verdict == "ok", verdict


def clear_screenshot(driver):
    driver.execute_script("__probe.shot = null")


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
KEY_TABLE = os.path.join(ROOT, "support", "gfx_opengl", "key_table.h")
KEY_BINDINGS = os.path.join(ROOT, "app", "key_bindings.h")


def key_tables():
    """The key rows of the tables record the program hands the page, read from
    the key table's header (code, name, domCode) and the program's bindings
    (label, action, use; none for a key without one): {code, name, domCode,
    label, action, use}, in the key table's order."""
    table = open(KEY_TABLE, encoding="utf-8").read()
    vk = {m.group(1): int(m.group(2), 16) for m in re.finditer(r"(\w+) = (0x[0-9A-Fa-f]+)", table)}
    string = r'"((?:[^"\\]|\\.)*)"'
    key = r"('.'|vk::\w+|0x[0-9A-Fa-f]+)"
    c_text = lambda s: s.encode("latin-1").decode("unicode_escape").encode("latin-1").decode("utf-8")
    code = lambda c: ord(c[1]) if c.startswith("'") else int(c, 16) if c.startswith("0x") else vk[c[4:]]
    bound = re.compile(r"\{\s*%s,\s*%s,\s*%s,\s*key_use::(\w+)\}" % (key, string, string))
    bindings = {code(m.group(1)): {"label": c_text(m.group(2)), "action": c_text(m.group(3)), "use": m.group(4)}
                for m in bound.finditer(open(KEY_BINDINGS, encoding="utf-8").read())}
    row = re.compile(r"\{\s*%s,\s*%s,\s*%s,\s*(?:true|false)\}" % (key, string, string))
    keys = [dict({"code": code(m.group(1)), "name": m.group(2), "domCode": m.group(3)},
                 **bindings.get(code(m.group(1)), {"label": "", "action": "", "use": "none"}))
            for m in row.finditer(table)]
    assert len(keys) > 30 and len(bindings) > 30, "only %d rows read from %s, %d from %s" % (
        len(keys), KEY_TABLE, len(bindings), KEY_BINDINGS)
    return {"keys": keys}


def expected_scale(ratio, css_height):
    """The page's scale k, stated as the smallest whole number that meets both
    bounds: at least the pixel ratio, and at least floor(box CSS height / 1080)
    CSS px to a texel."""
    k = 1
    while k / ratio < 1 or k / ratio < css_height // 1080:
        k += 1
    return k


def open_game(driver, url, page="halvex.html"):
    """Loads the page and installs the frame hook; returns once frames come."""
    driver.get(url + page)
    wait_until(lambda: driver.execute_script("return typeof Module === 'object' && !!Module.halvex"),
               "the program to start")
    driver.execute_script(PAGE_HOOK)
    wait_until(lambda: driver.execute_script("return window.__halvex.frames") > 2, "frames")


def new_text(driver, before, k, what, hold=False):
    """Waits for a block of new text at least 40 texels of k device px high
    (the lattice mode's four lines) on the newest frame, white where the frame
    before (a page expression) was not, and returns its box [left, top, right,
    bottom] in device px from the top left. With hold, the frame it was found
    on stays the one probed (__probe.shot)."""
    def block():
        boxes = driver.execute_script("%s return __probe.newText(%s, %d)"
                                      % ("__probe.shot = null; __probe.shot = __probe.latest();" if hold else "",
                                         before, k))
        return next((b for b in boxes if b[3] - b[1] >= 40 * k), None)
    return wait_until(block, what)


def key(driver, kind, code, key, vk, modifiers=0):
    """One key event with the given KeyboardEvent.code, key and Windows code."""
    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "code": code, "key": key,
                                                      "windowsVirtualKeyCode": vk, "modifiers": modifiers})
