#!/usr/bin/env python3
"""Puts the site together in the browser build's folder, beside the halvex.js
and halvex.wasm the build wrote there, from the one list of the site's files
(web/halvex-site.json): the page's files from web/, with the About panel's
text (converted from Markdown) and the game's caption, goal and key list
(read from the program's sources) in halvex.html and the icons' entries in the
manifest; the icons from packaging/icons, the maskable one made from the
largest (its art shrunk into the safe zone, the circle of 80 % of the icon's
width that every launcher's mask keeps); and the service worker, which reads
the same list. Stops if a listed file is missing.
Called as: web-site.py <site folder> [About text, Markdown]"""
import html
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILT = {"halvex.js", "halvex.wasm"}  # written by the build itself
SAFE_ZONE = 0.8  # of the icon's width: the diameter of the circle a mask always keeps


# ---- Markdown ---------------------------------------------------------------
# The forms the About text is written in: ATX headings, paragraphs, bulleted
# and numbered lists (an item's further lines indented), *emphasis*,
# **strong emphasis**, `inline code` and powers written 10^33 or cm^-2 (raised
# as superscripts). Anything else is kept as text.

def inline(text):
    """A paragraph's or item's text, escaped, with its emphasis and code."""
    out = []
    for i, part in enumerate(re.split(r"(`[^`]*`)", text)):
        if i % 2:
            out.append("<code>%s</code>" % html.escape(part[1:-1]))
            continue
        part = html.escape(part, quote=False)
        part = re.sub(r"\*\*(\S(?:.*?\S)?)\*\*", r"<strong>\1</strong>", part)
        part = re.sub(r"(?<![\w*])[*_](\S(?:.*?\S)?)[*_](?![\w*])", r"<em>\1</em>", part)
        part = re.sub(r"\^\{?(-?\d+)\}?", r"<sup>\1</sup>", part)
        out.append(part)
    return "".join(out)


def section_id(title):
    return "about-" + re.sub(r"[^a-z0-9]+", "-", title.lower()).strip("-")


def markdown_html(source):
    """The HTML of a Markdown text in the forms above; its second-level
    headings (the sections) carry ids for the contents list."""
    out, para, items, kind = [], [], [], None

    def flush():
        nonlocal kind
        if para:
            out.append("<p>%s</p>" % inline(" ".join(para)))
            para.clear()
        if items:
            out.append("<%s>%s</%s>" % (kind, "".join("<li>%s</li>" % inline(" ".join(i)) for i in items), kind))
            items.clear()
            kind = None
    for line in source.splitlines():
        heading = re.match(r"(#{1,6})\s+(.*?)\s*#*\s*$", line)
        item = re.match(r"\s{0,3}(?:([-*+])|\d+[.)])\s+(.*)", line)
        if not line.strip():
            flush()
        elif heading:
            flush()
            level = len(heading.group(1))
            anchor = ' id="%s"' % section_id(heading.group(2)) if level == 2 else ""
            out.append("<h%d%s>%s</h%d>" % (level, anchor, inline(heading.group(2)), level))
        elif item and not para:
            list_kind = "ul" if item.group(1) else "ol"
            if items and list_kind != kind:
                flush()
            kind = list_kind
            items.append([item.group(2).strip()])
        elif items and line.startswith((" ", "\t")):
            items[-1].append(line.strip())
        else:
            if items:
                flush()
            para.append(line.strip())
    flush()
    return "\n".join(out)


# ---- the site -----------------------------------------------------------------

def maskable(plain, out):
    """The icon plain with its art shrunk into the safe zone, on the page's black."""
    size = int(subprocess.check_output(["identify", "-format", "%w", plain]).decode())
    art = int(size * SAFE_ZONE) - 4  # a margin for the resampling's soft edge
    subprocess.check_call(["convert", plain, "-filter", "Lanczos", "-resize", "%dx%d" % (art, art),
                           "-background", "black", "-gravity", "center", "-extent", "%dx%d" % (size, size),
                           "-strip", out])


def contents(source):
    """The contents list: a link to each section of the text."""
    titles = [m.group(1) for m in re.finditer(r"^##\s+(.*?)\s*#*\s*$", source, re.M)]
    return "<ul>%s</ul>" % "".join('<li><a href="#%s">%s</a></li>' % (section_id(t), inline(t)) for t in titles) \
        if titles else ""


def c_string(path, name):
    """The text of the program's string constant name in the source file path:
    its literals joined, their escapes read."""
    source = open(os.path.join(ROOT, path), encoding="utf-8").read()
    found = re.search(r'const char %s\[\] =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);' % name, source)
    if not found:
        sys.exit("web-site.py: no %s in %s" % (name, path))
    literals = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', found.group(1)))
    return literals.encode("latin-1", "backslashreplace").decode("unicode_escape").encode("latin-1").decode("utf-8")


def game_texts():
    """The page's own copy of what the game draws on a desktop, for phones and
    tablets: the caption, the goal (a paragraph for each of its own) and the
    key list as it stands."""
    goal = c_string("app/views/game_caption.cpp", "game_goal_text")
    return {
        '<h1 id="page-heading"></h1>': html.escape(c_string("app/views/game_caption.cpp", "game_caption_text")),
        '<div id="goal-text"></div>': "".join("<p>%s</p>" % html.escape(" ".join(p.split("\n")))
                                              for p in goal.split("\n\n")),
        '<pre id="keys-text"></pre>': html.escape(c_string("app/views/help_screen.cpp", "help_key_list")),
    }


def page(about):
    text = open(os.path.join(ROOT, "web", "halvex.html"), encoding="utf-8").read()
    source = open(about, encoding="utf-8").read() if about else ""
    slots = dict(game_texts())
    if source:
        slots['<div id="about-text"></div>'] = "\n%s\n" % markdown_html(source)
        slots['<nav id="about-contents" aria-label="Contents"></nav>'] = "\n%s\n" % contents(source)
    for slot, content in slots.items():
        if text.count(slot) != 1:
            sys.exit("web-site.py: %r not found once in web/halvex.html" % slot)
        text = text.replace(slot, slot.replace("></", ">%s</" % content, 1))
    return text


def manifest(icons):
    entries = json.load(open(os.path.join(ROOT, "web", "halvex.webmanifest"), encoding="utf-8"))
    entries["icons"] = [dict(icon, type="image/png") for icon in icons]
    return json.dumps(entries, indent=2, ensure_ascii=False) + "\n"


def main():
    out = sys.argv[1]
    about = sys.argv[2] if len(sys.argv) > 2 else None
    site = json.load(open(os.path.join(ROOT, "web", "halvex-site.json"), encoding="utf-8"))
    for name in site["files"]:
        target = os.path.join(out, name)
        if name in BUILT:
            if not os.path.isfile(target):
                sys.exit("web-site.py: %s is missing: build the program first" % target)
        elif name == "halvex.html":
            open(target, "w", encoding="utf-8").write(page(about))
        elif name == "halvex.webmanifest":
            open(target, "w", encoding="utf-8").write(manifest(site["icons"]))
        else:
            shutil.copyfile(os.path.join(ROOT, "web", name), target)
    # The worker is the browser's to keep, not one of the files it keeps.
    shutil.copyfile(os.path.join(ROOT, "web", "halvex-sw.js"), os.path.join(out, "halvex-sw.js"))
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    plain = [i for i in site["icons"] if "purpose" not in i]
    for icon in site["icons"]:
        target = os.path.join(out, icon["src"])
        if "purpose" in icon:
            largest = max(plain, key=lambda i: int(i["sizes"].split("x")[0]))
            maskable(os.path.join(ROOT, "packaging", largest["src"]), target)
        else:
            shutil.copyfile(os.path.join(ROOT, "packaging", icon["src"]), target)


if __name__ == "__main__":
    main()
