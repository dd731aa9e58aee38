#!/usr/bin/env python3
"""Writes the game as one HTML file that plays opened from a file (file://, no
server): the page with its style sheet, its script, the program's script and
the WebAssembly (as base64, handed over as Module.wasmBinary, so nothing is
fetched) all inline. The site's Content-Security-Policy becomes one that
allows exactly these inline parts, by their SHA-256 hashes, and WebAssembly.
Called as: web-standalone.py <site folder> <output file>"""
import base64
import hashlib
import os
import re
import sys


def main():
    site, out = sys.argv[1], sys.argv[2]
    read = lambda name: open(os.path.join(site, name), encoding="utf-8").read()
    page = read("halvex.html")
    wasm = base64.b64encode(open(os.path.join(site, "halvex.wasm"), "rb").read()).decode()
    icon = base64.b64encode(open(os.path.join(site, "icons", "halvex-48.png"), "rb").read()).decode()
    # Inline text must not close its element early.
    inline = lambda text: text.replace("</script", "<\\/script").replace("</style", "<\\/style")
    style = inline(read("halvex.css"))
    scripts = [inline(read("halvex-page.js")),
               "Module.wasmBinary = Uint8Array.from(atob('%s'), (c) => c.charCodeAt(0));" % wasm,
               inline(read("halvex.js"))]
    digest = lambda text: "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
    policy = ("default-src 'none'; script-src %s 'wasm-unsafe-eval'; style-src %s; img-src data: blob:; "
              "object-src 'none'; base-uri 'none'; form-action 'none'"
              % (" ".join(digest(s) for s in scripts), digest(style)))

    def swap(pattern, replacement):
        nonlocal page
        page, n = re.subn(pattern, lambda m: replacement, page)
        if n != 1:
            sys.exit("web-standalone.py: %r found %d times in halvex.html" % (pattern, n))
    swap(r'<meta http-equiv="Content-Security-Policy" content="[^"]*">',
         '<meta http-equiv="Content-Security-Policy" content="%s">' % policy)
    swap(r'<link rel="manifest"[^>]*>\n', "")
    swap(r'<link rel="icon" href="[^"]*">', '<link rel="icon" href="data:image/png;base64,%s">' % icon)
    swap(r'<link rel="stylesheet" href="halvex.css">', "<style>%s</style>" % style)
    swap(r'<script src="halvex-page.js"></script>\n<script src="halvex.js"></script>',
         "".join("<script>%s</script>\n" % s for s in scripts).rstrip("\n"))
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
