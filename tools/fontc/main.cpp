// fontc: turns a glyph source (pixel art as text) into a font blob.
//
//   fontc <source.txt> <blob.bin>
//
// Source lines:
//   ; comment                    ignored, as are blank lines between glyphs
//   height N                     the tallest glyph; checked against the glyphs
//   key C N                      character C stands for palette index N (255 = transparent)
//   glyph 65 A                   starts a glyph for code 65 (anything after the codes is a label)
//   glyph 0-31,127-161           one glyph block for every code in the list
//   rows of key characters       the glyph's pixels, top row first, all rows the same width
// Every code 0 to 255 must be given exactly once. The blob holds one entry per
// code, in order, in the format of support/bitmapfonts/font_blob.h.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bitmapfonts/font_blob.h"

namespace {

struct glyph {
    bool defined = false;
    int width = 0;
    std::vector<std::string> rows;
};

[[noreturn]] void fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

std::vector<size_t> parse_codes(const std::string& list, const std::string& where) {
    std::vector<size_t> codes;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        size_t dash = item.find('-');
        int first = 0, last = 0;
        try {
            first = std::stoi(item.substr(0, dash));
            last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        } catch (...) {
            fail(where, "bad code list '" + list + "'");
        }
        if (first < 0 || last > 255 || first > last) fail(where, "codes out of range in '" + list + "'");
        for (int c = first; c <= last; ++c) codes.push_back(static_cast<size_t>(c));
    }
    return codes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontc <source.txt> <blob.bin>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) fail(argv[1], "cannot read");

    std::array<int, 256> key;
    key.fill(-1);
    std::array<glyph, 256> glyphs;
    std::vector<size_t> open;  // codes of the glyph block being read
    int declared_height = -1;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            open.clear();
            continue;
        }
        if (line[0] == ';') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "height") {
            words >> declared_height;
            continue;
        }
        if (word == "key") {
            if (line.size() < 6 || line[3] != ' ' || line[5] != ' ') fail(where, "expected 'key C N'");
            int index = std::stoi(line.substr(6));
            if (index < 0 || index > 255) fail(where, "palette index out of range");
            key[static_cast<unsigned char>(line[4])] = index;
            continue;
        }
        if (word == "glyph") {
            std::string list;
            words >> list;
            open = parse_codes(list, where);
            for (size_t c : open) {
                if (glyphs[c].defined) fail(where, "code " + std::to_string(c) + " given twice");
                glyphs[c].defined = true;
            }
            continue;
        }
        if (open.empty()) fail(where, "pixel row outside a glyph");
        for (char ch : line)
            if (key[static_cast<unsigned char>(ch)] < 0) fail(where, std::string("no key for '") + ch + "'");
        for (size_t c : open) {
            glyph& g = glyphs[c];
            if (!g.rows.empty() && static_cast<int>(line.size()) != g.width) fail(where, "rows of unequal width");
            g.width = static_cast<int>(line.size());
            g.rows.push_back(line);
        }
    }

    std::vector<unsigned char> blob;
    int tallest = 0;
    for (size_t c = 0; c < glyphs.size(); ++c) {
        const glyph& g = glyphs[c];
        if (!g.defined || g.rows.empty()) fail(argv[1], "code " + std::to_string(c) + " has no glyph");
        if (g.width > static_cast<int>(largest_glyph_side) || g.rows.size() > largest_glyph_side)
            fail(argv[1], "code " + std::to_string(c) + " is too large");
        if (static_cast<int>(g.rows.size()) > tallest) tallest = static_cast<int>(g.rows.size());
        std::vector<unsigned char> pixels;
        for (const std::string& row : g.rows)
            for (char ch : row) pixels.push_back(static_cast<unsigned char>(key[static_cast<unsigned char>(ch)]));
        append_glyph_entry(blob, static_cast<uint32_t>(g.width), static_cast<uint32_t>(g.rows.size()), pixels);
    }
    if (declared_height >= 0 && tallest != declared_height)
        fail(argv[1], "tallest glyph is " + std::to_string(tallest) + ", height says " + std::to_string(declared_height));

    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
    if (!out) fail(argv[2], "cannot write");
    return 0;
}
