"""The one-file page opened from a file (file://, no server) in Firefox: it
starts, and its presented frames show the pipe's rim as a whole circle
filling the height, as in chromium. Firefox is driven through its own remote
protocol (Marionette: length-prefixed JSON over a local socket), so no
further driver is needed. Run it in an X server (Firefox draws WebGL with
the system's OpenGL, which its headless mode leaves out here).
Called as: firefox_test.py <build-web folder>"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_session as ws  # noqa: E402
from web_test import DEVICE_PROBES, Game, whole_circle  # noqa: E402


class Marionette:
    """The few WebDriver commands the test needs, as Firefox's remote
    protocol carries them; execute_script as selenium's driver has it."""

    def __init__(self, port):
        self.sock = ws.wait_until(lambda: self.connect(port), "Firefox's remote protocol", 60)
        self.stream = self.sock.makefile("rb")
        self.id = 0
        self.read()  # the greeting
        self.capabilities = self.command("WebDriver:NewSession", {}).get("capabilities", {})

    @staticmethod
    def connect(port):
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            return None

    def read(self):
        length = b""
        while not length.endswith(b":"):
            byte = self.stream.read(1)
            if not byte:
                raise AssertionError("Firefox closed its remote protocol")
            length += byte
        return json.loads(self.stream.read(int(length[:-1])))

    def command(self, name, parameters):
        self.id += 1
        body = json.dumps([0, self.id, name, parameters]).encode()
        self.sock.sendall(str(len(body)).encode() + b":" + body)
        _, _, error, result = self.read()
        if error:
            raise AssertionError("%s: %s" % (name, error))
        return result

    def get(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def execute_script(self, script, *args):
        return self.command("WebDriver:ExecuteScript", {"script": script, "args": list(args)})["value"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main(folder):
    firefox = shutil.which("firefox-esr") or shutil.which("firefox")
    assert firefox, "no Firefox on PATH"
    profile = tempfile.mkdtemp(prefix="halvex-firefox-")
    port = free_port()
    with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
        f.write('user_pref("marionette.port", %d);\n' % port)
    browser = subprocess.Popen([firefox, "--marionette", "--no-remote", "--profile", profile],
                               env=dict(os.environ, HOME=profile), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        driver = Marionette(port)
        path = os.path.join(os.path.abspath(folder), "halvex-standalone.html")
        driver.get("file://" + path)
        # Started, or a failure screen (its button shows) saying why not.
        failed = "return !document.getElementById('again').hidden && document.getElementById('screen').textContent"
        ws.wait_until(lambda: driver.execute_script(
            "return typeof Module === 'object' && !!Module.halvex") or driver.execute_script(failed),
            "the standalone page to start or say why not", 60)
        said = driver.execute_script(failed)
        assert not said, "the page did not play: " + said
        driver.execute_script(ws.PAGE_HOOK)
        g = Game(driver)
        g.js(DEVICE_PROBES)
        g.js("__halvex.keep = 1")
        w, h = whole_circle(g, "the standalone page in Firefox")
        print("firefox: %s played from file:// at %dx%d in %s %s" % (
            os.path.basename(path), w, h, driver.capabilities.get("browserName"),
            driver.capabilities.get("browserVersion")))
    finally:
        browser.kill()
        browser.wait()
        shutil.rmtree(profile, ignore_errors=True)
    print("firefox_test: all checks passed")


if __name__ == "__main__":
    main(sys.argv[1])
