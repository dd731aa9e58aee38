"""The About panel's Markdown reader (markdown_html in scripts/web-site.py),
which turns docs/physics.md into the panel's HTML: headings at their level,
section headings with an id for the contents list, paragraphs joined from
their lines, powers raised, bulleted and numbered lists with their
items' further lines, emphasis, strong emphasis and code, and every text
escaped. Called as: about_markdown_test.py <scripts/web-site.py>"""
import importlib.util
import sys

spec = importlib.util.spec_from_file_location("web_site", sys.argv[1])
web_site = importlib.util.module_from_spec(spec)
spec.loader.exec_module(web_site)

CASES = [  # (Markdown, HTML)
    ("# One", "<h1>One</h1>"),
    ("### Three ###", "<h3>Three</h3>"),
    ("###### Six\ntext", "<h6>Six</h6>\n<p>text</p>"),
    ("#not a heading", "<p>#not a heading</p>"),
    ("one\n  two\n\nthree", "<p>one two</p>\n<p>three</p>"),
    ("- a\n* b\n+ c", "<ul><li>a</li><li>b</li><li>c</li></ul>"),
    ("1. a\n2) b", "<ol><li>a</li><li>b</li></ol>"),
    ("- a\n  goes on\n- b", "<ul><li>a goes on</li><li>b</li></ul>"),
    ("- a\n1. b", "<ul><li>a</li></ul>\n<ol><li>b</li></ol>"),
    ("- a\nafter", "<ul><li>a</li></ul>\n<p>after</p>"),
    ("text\n- not an item", "<p>text - not an item</p>"),
    ("*em*, _em_ and **strong**", "<p><em>em</em>, <em>em</em> and <strong>strong</strong></p>"),
    ("2*3*4 and snake_case_name", "<p>2*3*4 and snake_case_name</p>"),
    ("`a < b` and `*x*`", "<p><code>a &lt; b</code> and <code>*x*</code></p>"),
    ("a < b & \"c\"", "<p>a &lt; b &amp; \"c\"</p>"),
    ("## *Lead* & `x`", '<h2 id="about-lead-x"><em>Lead</em> &amp; <code>x</code></h2>'),
    ("10^33 cm^-2 s^-1 and `10^33`", "<p>10<sup>33</sup> cm<sup>-2</sup> s<sup>-1</sup> and <code>10^33</code></p>"),
    ("- **k** `v`", "<ul><li><strong>k</strong> <code>v</code></li></ul>"),
    ("", ""),
]

failures = []
for source, expected in CASES:
    got = web_site.markdown_html(source)
    if got != expected:
        failures.append("%r: got %r, expected %r" % (source, got, expected))
assert not failures, "\n".join(failures)
print("about markdown: %d cases" % len(CASES))
