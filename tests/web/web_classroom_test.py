"""A class's use of the page in headless chromium. A recording (E pressed,
frames let pass, E again) arrives as a download of its own name that is the
file the program wrote, byte for byte: halvex-replay's header with the
measurement panel's columns, whole rows of numbers, one for every frame from
the first recorded to the last; one still under way when Q ends the program
arrives as well. On a phone the Demos list, behind More, names
the eight exercises as the key table does; choosing one plays it in the
running program from the start-up state on the replay's clock (every frame the
same step, to the clock's rounding), and a key (a control) hands control back
with the state as it stands. On a phone upright and sideways the measurement panel's capitals are
at least a fortieth of the game's shorter side (printed in CSS px beside the
game box's height). Any console error fails the test.
Called as: web_classroom_test.py <folder with halvex.html, halvex.js, halvex.wasm>"""
import csv
import glob
import io
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402

RECORDING = os.path.join(ws.ROOT, "app", "recording.cpp")

# The newest recording's file in the page's file system and its text; null before there is one.
MEMFS_CSV = """
const names = FS.readdir(FS.cwd()).filter((n) => /^Halvex_\\d{5}\\.csv$/.test(n)).sort();
if (!names.length) return null;
const newest = names[names.length - 1];
return [newest, new TextDecoder().decode(FS.readFile(newest))];
"""


def native_header():
    """The header the desktop's recording writes: halvex-replay's columns
    (figures_csv_columns) and then the panel's, as recording.cpp spells them."""
    source = open(RECORDING, encoding="utf-8").read()
    columns = re.search(r"figures_csv_columns\[\] =\s*((?:\"[^\"]*\"\s*)+);", source)
    panel = re.search(r"\"%s(,rms_x_mm[^\"]*)\"\s*\"([^\"]*)\\n\"", source)
    assert columns and panel, "the CSV columns are not where they were in " + RECORDING
    return "".join(re.findall(r"\"([^\"]*)\"", columns.group(1))) + panel.group(1) + panel.group(2)


def recorded(driver):
    return driver.execute_script(MEMFS_CSV)


def rows_of(text):
    """The header and the rows of a recording, each row as a dict of floats;
    every line whole (a newline at its end) and as long as the header."""
    assert text.endswith("\n"), "the recording ends inside a row"
    lines = list(csv.reader(io.StringIO(text)))
    header = lines[0]
    for n, line in enumerate(lines[1:], 2):
        assert len(line) == len(header), "line %d has %d fields, the header %d" % (n, len(line), len(header))
    return ",".join(header), [{k: float(v) for k, v in zip(header, line)} for line in lines[1:]]


def csv_downloads(downloads):
    return sorted(p for p in glob.glob(os.path.join(downloads, "Halvex_*.csv")))


def download_of(driver, downloads, name):
    """Waits for the download of name to be whole; returns its text."""
    path = os.path.join(downloads, name)
    ws.wait_until(lambda: os.path.isfile(path) and not glob.glob(os.path.join(downloads, "*.crdownload")),
                  "the download of " + name, 60)
    with open(path, encoding="utf-8") as f:
        return f.read()


def notice(driver):
    return driver.execute_script("const n = document.getElementById('notice');"
                                 "return n.classList.contains('on') ? n.textContent : ''")


def no_console_errors(driver):
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    assert not errors, "console errors: %r" % errors


def press(driver, code, key, vk):
    ws.key(driver, "keyDown", code, key, vk)
    ws.key(driver, "keyUp", code, key, vk)


def recording_download(url):
    """E, 40 frames, E: the download is the program's file; E, then Q: the
    recording under way at the end is downloaded as well."""
    with ws.browser() as (driver, downloads):
        ws.open_game(driver, url)
        press(driver, "KeyE", "e", 0x45)
        # Frames come slowly on a busy machine: the waits on them are long.
        name, _ = ws.wait_until(lambda: (lambda r: r and r[1].count("\n") > 40 and r)(recorded(driver)),
                                "40 frames recorded", 120)
        press(driver, "KeyE", "e", 0x45)
        text = download_of(driver, downloads, name)
        assert [os.path.basename(p) for p in csv_downloads(downloads)] == [name], os.listdir(downloads)
        # The program's file stays, so its name stays taken, and is the download.
        ws.wait_until(lambda: recorded(driver)[1] == text, "the file in the page to be the download")
        header, rows = rows_of(text)
        assert header == native_header(), "the download's header %r is not the desktop's %r" % (
            header, native_header())
        frames = [int(r["frame"]) for r in rows]
        assert frames == list(range(frames[0], frames[0] + len(rows))), "frames recorded %r" % frames
        said = ws.wait_until(lambda: notice(driver), "the page to say so")
        assert said == "Recording downloaded: " + name, "the page said %r" % said
        print("E ... E: %s downloaded, %d bytes, the file the program wrote, the desktop's %d columns, "
              "%d whole rows for frames %d to %d; the page said %r" % (
                  name, len(text), len(rows[0]), len(rows), frames[0], frames[-1], said))
        # A recording still under way when Q ends the program arrives too.
        press(driver, "KeyE", "e", 0x45)
        second, _ = ws.wait_until(lambda: (lambda r: r and r[0] != name and r[1].count("\n") > 10 and r)(
            recorded(driver)), "a second recording", 120)
        ws.key(driver, "keyDown", "KeyQ", "q", 0x51)
        header, rows = rows_of(download_of(driver, downloads, second))
        assert header == native_header() and rows, "the recording ended by Q: %r, %d rows" % (header, len(rows))
        print("E ... Q: %s downloaded at the end, %d whole rows" % (second, len(rows)))
        no_console_errors(driver)


def touch(driver, element_id=None, selector=None):
    """A finger's tap at the centre of an element, once it shows."""
    find = ("document.getElementById('%s')" % element_id if element_id else
            "document.querySelector('%s')" % selector)
    box = ws.wait_until(lambda: driver.execute_script(
        "const e = %s; if (!e || !e.offsetWidth) return null;"
        "const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];" % find),
        "%s to show" % (element_id or selector))
    point = [{"x": box[0], "y": box[1]}]
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def demos_on_a_phone(url):
    """With D on and a recording under way, Demos, "7 Space charge", then the
    D control: the rows show the start-up state, the demo's C, every step the
    same until the D, and after it C still on where the demo would have
    turned it off."""
    demos = [row for row in ws.key_tables()["keys"] if row["action"].startswith("Demonstration: ")]
    titles = [re.sub(r"^Demonstration: exercise (\d+), ", r"\1 ", row["action"]) for row in demos]
    assert len(titles) == 8, titles
    with ws.browser() as (driver, downloads):
        ws.emulate(driver, 390, 844, 3, mobile=True, touch=True)
        ws.open_game(driver, url)
        shown = "const b = document.querySelector('[data-key=DEMOS]'); return !!b && b.offsetWidth > 0"
        assert not driver.execute_script(shown), "Demos shows before More"
        touch(driver, "more")
        touch(driver, selector="[data-key=E]")
        ws.wait_until(lambda: (lambda r: r and r[1].count("\n") > 5)(recorded(driver)), "a recording")

        def rows():
            return rows_of(recorded(driver)[1])[1]

        def spread_on(rs):
            return next((i for i, r in enumerate(rs) if r["momentum_spread"] != 0), None)

        def start_of(rs):
            """The first frame of the demonstration: the spread off again after D."""
            on = spread_on(rs)
            return None if on is None else next((i for i in range(on, len(rs)) if rs[i]["momentum_spread"] == 0), None)
        touch(driver, selector="[data-key=D]")
        ws.wait_until(lambda: spread_on(rows()) is not None, "D's momentum spread")
        touch(driver, selector="[data-key=DEMOS]")
        listed = ws.wait_until(lambda: driver.execute_script(
            "const d = document.getElementById('demos');"
            "return d.hidden ? null : [...d.querySelectorAll('#demos-list button')].map((b) => b.textContent)"),
            "the Demos list")
        assert listed == titles, "the Demos list %r, the key table's %r" % (listed, titles)
        touch(driver, selector="#demos-list [data-demo=F8]")
        assert driver.execute_script("return document.getElementById('demos').hidden"), "the list stays open"
        # The demo's C, 5 ticks in; then a key of the user's.
        ws.wait_until(lambda: (lambda rs, s: s is not None and any(r["space_charge_on"] for r in rs[s:]))(
            rows(), start_of(rows())), "the demo's space charge")
        touch(driver, selector="[data-key=D]")
        # Beyond the demo's own second C (tick 420).
        ws.wait_until(lambda: (lambda rs, s: len(rs) > s + 450)(rows(), start_of(rows())), "450 frames of it", 600)
        touch(driver, selector="[data-key=E]")
        name, _ = recorded(driver)
        text = download_of(driver, downloads, name)
        _, rs = rows_of(text)
        start = start_of(rs)
        back = next(i for i in range(start, len(rs)) if rs[i]["momentum_spread"] != 0)
        assert rs[start]["distance"] < rs[start - 1]["distance"], "the demo did not start from the start"
        on = next(i for i in range(start, back) if rs[i]["space_charge_on"])
        # The virtual clock's frames, each 12 ms: their steps differ by the
        # rounding of the clock's sum alone, where real frames differ by far more.
        steps = [r["step"] for r in rs[start + 1:back]]
        assert max(steps) - min(steps) < 1e-12, "the demo's frames took steps from %r to %r" % (min(steps), max(steps))
        assert all(r["space_charge_on"] for r in rs[on:]), "space charge went off after the hand-back"
        assert len(rs) - start > 430, len(rs) - start
        print("Demos on a phone: %d titles (%s ... %s); 7 played from the start-up state at frame %d, C on %d "
              "frames in, every frame's step %.6g m until the D control %d frames in, C still on %d frames in" % (
                  len(listed), listed[0], listed[-1], int(rs[start]["frame"]), on - start, steps[0],
                  back - start, len(rs) - start))
        no_console_errors(driver)


# The measurement panel's capital height in the newest kept frame, in device
# px: its pixels are the panel's colour, 0xFFFF80 at some brightness (red and
# green equal, blue half of them), which no other text or particle has; the
# first run of columns holding one (the lines' first letters, the top one an
# R), and from the top row of that run the rows it covers without a gap.
PANEL_CAPITALS = """
const f = __probe.latest(), at = (x, y) => ((f.h - 1 - y) * f.w + x) * 4;
if (!f) return null;  // no frame kept yet
const panel = (x, y) => { const p = at(x, y), r = f.px[p], g = f.px[p + 1], b = f.px[p + 2];
                          return r > 150 && r === g && Math.abs(2 * b - r) <= 4; };
let first = -1, last = -1;
for (let x = 0; x < f.w && (last < 0 || last === x - 1); x++) {
  let any = false;
  for (let y = 0; y < f.h && !any; y++) any = panel(x, y);
  if (any && first < 0) first = x;
  if (any) last = x;
}
if (first < 0) return null;
let top = -1;
for (let y = 0; y < f.h && top < 0; y++)
  for (let x = first; x <= last && top < 0; x++) if (panel(x, y)) top = y;
let cap = 0;
for (let y = top; y < f.h; y++, cap++) {
  let any = false;
  for (let x = first; x <= last && !any; x++) any = panel(x, y);
  if (!any) break;
}
const r = document.getElementById('game').getBoundingClientRect();
return [cap, f.w, f.h, r.width, r.height, devicePixelRatio];
"""


def panel_on_phones(url):
    """M on a phone upright and sideways: the panel's capitals at least a
    fortieth of the game's shorter side, printed in CSS px beside the game
    box's height."""
    with ws.browser() as (driver, downloads):
        for width, height in ((390, 844), (844, 390)):
            ws.emulate(driver, width, height, 3, mobile=True, touch=True)
            ws.open_game(driver, url)
            driver.execute_script("__halvex.keep = 1")
            press(driver, "KeyM", "m", 0x4D)
            cap, w, h, box_w, box_h, ratio = ws.wait_until(lambda: driver.execute_script(PANEL_CAPITALS),
                                                           "the measurement panel at %dx%d" % (width, height))
            assert cap * 40 >= min(w, h), "%dx%d: the panel's capitals are %d of %dx%d device px" % (
                width, height, cap, w, h)
            print("figure: phone %dx%d at 3: the panel's capitals %d device px = %.1f CSS px, the game box "
                  "%.0fx%.0f CSS px (capitals 1/%.1f of its height)" % (
                      width, height, cap, cap / ratio, box_w, box_h, box_h * ratio / cap))
        no_console_errors(driver)


def main(folder):
    with ws.static_server(folder) as url:
        recording_download(url)
        demos_on_a_phone(url)
        panel_on_phones(url)


if __name__ == "__main__":
    main(sys.argv[1])
