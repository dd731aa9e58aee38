"""The browser build's keyboard as the program sees it, read from its own key
trace (HALVEX_TRACE_KEYS, turned on in a copy of the page): every key the
page maps gives the Windows code it must, from one table; letters follow a
Latin layout (French: A at the Q position, M beside L) and keep their place
on a layout of another script (Russian); holding 4 squeezes the beam in the
right direction; the page losing the focus lets go of a held key, which is
not held again when the focus comes back, and a new beam is round; a key
tapped twice between two frames is pressed twice.
Called as: web_keys_test.py <folder with halvex.html, halvex.js, halvex.wasm>"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402
from web_test import Game, round_beam  # noqa: E402

# (KeyboardEvent.code, KeyboardEvent.key, the codes the snapshot must hold).
# Not here: Q and Escape (they end the run), F1 (it opens the help page;
# checked last, on its own). Tab is the game's: it must not move the focus.
MAPPED = ([("Digit%d" % d, str(d), "%02x" % (0x30 + d)) for d in range(10)] +
          [("Key" + c, c.lower(), "%02x" % ord(c)) for c in "ABCDEFGHIJKLMNOPRSTUVWXYZ"] +
          [("Numpad%d" % d, str(d), "%02x" % (0x60 + d)) for d in range(10)] +
          [("Space", " ", "20"), ("ArrowLeft", "ArrowLeft", "25"), ("ArrowUp", "ArrowUp", "26"),
           ("ArrowRight", "ArrowRight", "27"), ("ArrowDown", "ArrowDown", "28"),
           ("NumpadAdd", "+", "6b"), ("NumpadSubtract", "-", "6d"), ("Equal", "=", "bb"), ("Minus", "-", "bd"),
           ("Tab", "Tab", "09"), ("NumpadMultiply", "*", "6a"),
           ("NumpadDecimal", ".", "6e"), ("NumpadDivide", "/", "6f"), ("F2", "F2", "71"), ("F12", "F12", "7b"),
           ("ShiftLeft", "Shift", "10 a0"), ("ShiftRight", "Shift", "10 a1"),
           ("ControlLeft", "Control", "11 a2"), ("AltLeft", "Alt", "12 a4")])

# French letters at their positions, and the M beside L.
# (Not the Q at the A position: Q ends the run.)
AZERTY = [("KeyQ", "a", "41"), ("KeyW", "z", "5a"), ("KeyZ", "w", "57"), ("Semicolon", "m", "4d"),
          ("KeyM", ",", "")]
META = 4  # the DevTools protocol's modifier bit for Meta (Cmd)

# Whether the page takes a key's browser action away: (KeyboardEvent.code,
# key, ctrlKey, metaKey, default prevented). Ctrl+S and Cmd+S are the
# program's screenshot, so the browser's "Save page" must not open; the
# browser's other Ctrl shortcuts and its F5 stay.
BROWSER_ACTIONS = [("KeyS", "s", True, False, True), ("KeyS", "s", False, True, True),
                   ("ControlLeft", "Control", True, False, True), ("KeyS", "s", False, False, True),
                   ("Digit4", "4", False, False, True), ("Tab", "Tab", False, False, True),
                   ("KeyR", "r", True, False, False), ("KeyW", "w", True, False, False),
                   ("KeyT", "t", True, False, False), ("KeyR", "r", False, True, False),
                   ("F5", "F5", False, False, False), ("F12", "F12", False, False, False)]
RUSSIAN = "фисвуапршолдьтщзйкыегмцчня"  # the letters at the positions A..Z


def traced_page(build):
    """A copy of the site whose program writes its key trace to the console."""
    folder = tempfile.mkdtemp(prefix="halvex-keys-")
    shutil.copytree(build, folder, dirs_exist_ok=True, ignore=shutil.ignore_patterns("cmake"))
    script = os.path.join(folder, "halvex-page.js")
    with open(script, encoding="utf-8") as f:
        page = f.read()
    own = "    printErr: (text) => { output.push(text); console.warn(text); },\n"
    hook = ("    preRun: [() => { ENV.HALVEX_TRACE_KEYS = '1'; }],\n"
            "    printErr: (text) => { (window.__trace = window.__trace || []).push(text); },\n")
    assert own in page, "the page no longer sets its Module's printErr as expected"
    page = page.replace(own, hook, 1)
    with open(script, "w", encoding="utf-8") as f:
        f.write(page)
    return folder


class Keys:
    def __init__(self, driver):
        self.d = driver

    def snapshot(self):
        lines = self.d.execute_script("return (window.__trace || []).filter((l) => l.startsWith('keys:'))")
        return lines[-1] if lines else "keys:"

    def wait_for(self, codes, what):
        want = ("keys: " + codes) if codes else "keys:"
        seen = []

        def ok():
            seen[:] = [self.snapshot()]
            return seen[0] == want
        try:
            ws.wait_until(ok, what)
        except AssertionError:
            raise AssertionError("%s: snapshot %r, expected %r" % (what, seen[0] if seen else None, want))

    def event(self, kind, code, key):
        ws.key(self.d, kind, code, key, 0)

    def check(self, code, key, codes, what):
        """Holds the key until the snapshot shows its codes, then lets it go."""
        self.event("keyDown", code, key)
        # A key that gives no code shows as the empty snapshot only once another
        # key proves the pumps have seen it: Digit1 held with it.
        if not codes:
            self.event("keyDown", "Digit1", "1")
            self.wait_for("31", "%s: %s with 1" % (what, code))
            self.event("keyUp", "Digit1", "1")
        else:
            self.wait_for(codes, "%s: %s" % (what, code))
        self.event("keyUp", code, key)
        self.wait_for("", "%s: %s let go" % (what, code))


def main():
    build = os.path.abspath(sys.argv[1])
    folder = traced_page(build)
    try:
        with ws.static_server(folder) as url, ws.browser() as (driver, downloads):
            ws.open_game(driver, url)
            g, k = Game(driver), Keys(driver)
            g.js("__halvex.keep = 8")
            g.wait_frames()
            round_beam(g)
            # 4 narrows the beam across and stretches it up and down (5 would
            # do the opposite): its width falls below its height.
            k.event("keyDown", "Digit4", "4")
            g.until("spread(640, 360, 320)", lambda v: v[2] >= 50 and v[0] * 1.4 < v[1], "4 squeezing sideways")
            # The page loses the focus with 4 still down: nothing is held, and
            # when the focus comes back 4 is not held again.
            g.js("window.dispatchEvent(new Event('blur'))")
            k.wait_for("", "blur with 4 down")
            g.js("window.dispatchEvent(new Event('focus'))")
            k.check("Digit2", "2", "32", "focus back")
            k.event("keyUp", "Digit4", "4")
            k.check("Space", " ", "20", "focus back")
            round_beam(g)
            print("blur: 4 let go of, not held again with the focus back; a new beam is round")
            # The rest reads the key trace only: no frame's pixels are kept,
            # which on a busy machine makes the frames several times quicker.
            g.js("__halvex.keep = 0")

            for code, key, codes in MAPPED:
                k.check(code, key, codes, "US layout")
            print("US layout: %d keys give their codes" % len(MAPPED))
            # Every other key the program acts on reaches the snapshot by its
            # place too (but those that end the run, and F1, checked last).
            mapped = {code for code, _, _ in MAPPED}
            others = [row for row in ws.key_tables()["keys"] if row["use"] != "none"
                      and row["domCode"] not in mapped and row["name"] not in ("Q", "ESCAPE", "F1")]
            for row in others:
                # Pause pressed twice: the run goes on as it was.
                for _ in range(2 if row["name"] == "PAUSE" else 1):
                    k.check(row["domCode"], row["domCode"], "%02x" % row["code"], "every key acted on")
            print("every key acted on: %s too" % ", ".join(row["domCode"] for row in others))

            # Cmd+S (a Mac's Ctrl+S) reaches the program as Ctrl+S, once, and
            # never as a plain S (the scraper).
            seen = len(g.js("return window.__trace || []"))
            ws.key(driver, "keyDown", "MetaLeft", "Meta", 0x5B, META)
            ws.key(driver, "keyDown", "KeyS", "s", 0x53, META)
            ws.key(driver, "keyUp", "KeyS", "s", 0x53, META)
            ws.key(driver, "keyUp", "MetaLeft", "Meta", 0x5B)
            after = lambda: [l for l in g.js("return window.__trace")[seen:] if l.startswith("keys:")]  # noqa: E731
            ws.wait_until(lambda: "keys: 11 53 a2" in after(), "Cmd+S seen as Ctrl+S")
            k.check("Digit1", "1", "31", "after Cmd+S")
            assert "keys: 53" not in after(), "Cmd+S reached the program as a plain S: %r" % after()
            print("Cmd+S: seen as Ctrl+S, never as S alone")

            # Two taps of one key before the next pump (frames slower than the
            # fingers, or a busy machine) are two presses: the snapshots show
            # it down, up, down and up.
            seen = len(g.js("return window.__trace || []"))
            g.js("""for (let i = 0; i < 2; i++)
                      for (const type of ['keydown', 'keyup'])
                        window.dispatchEvent(new KeyboardEvent(type, {code: 'Digit1', key: '1'}));""")
            taps = []

            def both():
                taps[:] = [l for l in g.js("return window.__trace")[seen:] if l.startswith("keys:")]
                return len(taps) >= 4
            try:
                ws.wait_until(both, "two taps")
            except AssertionError:
                raise AssertionError("two taps between two pumps: the snapshots %r" % taps)
            assert taps == ["keys: 31", "keys:", "keys: 31", "keys:"], "two taps: the snapshots %r" % taps
            print("two taps between two pumps: two presses")

            # Dispatched from the page (no real browser action can follow): the
            # key's default prevented or not, as the page's own listener left it.
            wrong = []
            for code, key, ctrl, meta, prevented in BROWSER_ACTIONS:
                got = g.js("""const [code, key, ctrl, meta] = arguments, init = {code: code, key: key, ctrlKey: ctrl,
                                                                          metaKey: meta, cancelable: true};
                              const kept = window.dispatchEvent(new KeyboardEvent('keydown', init));
                              window.dispatchEvent(new KeyboardEvent('keyup', init));
                              return !kept;""", code, key, ctrl, meta)
                if got != prevented:
                    wrong.append((code, "Ctrl" if ctrl else "Cmd" if meta else "", "prevented" if got else "left"))
            assert not wrong, "browser actions: %r" % wrong
            k.check("Digit1", "1", "31", "after the browser actions")
            print("browser actions: Ctrl+S and Cmd+S taken from the browser; Ctrl+R, Ctrl+W, Ctrl+T, Cmd+R, F5 "
                  "and F12 left to it")

            for code, key, codes in AZERTY:
                k.check(code, key, codes, "French layout")
            print("French layout: A, Z, W by the layout, M beside L, no letter at the M position")

            # Every position but Q (it would end the run) typed once, so the
            # page knows the layout is not Latin; then the letters keep their places.
            for p, letter in enumerate(RUSSIAN):
                if chr(0x41 + p) != "Q":
                    k.event("keyDown", "Key" + chr(0x41 + p), letter)
                    k.event("keyUp", "Key" + chr(0x41 + p), letter)
            for c in "AWS":
                k.check("Key" + c, RUSSIAN[ord(c) - 0x41], "%02x" % ord(c), "Russian layout")
            print("Russian layout: letters by position")

            k.check("F1", "F1", "70", "help")
            k.check("Space", " ", "20", "help left")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("web_keys_test: all checks passed")


if __name__ == "__main__":
    main()
