// captionfont: rasterises the caption font blob from DejaVu Sans with FreeType.
//
//   captionfont <DejaVuSans.ttf> <captionfont.bin>
//
// Not part of a normal build's needs: the blob it writes is committed as
// support/bitmapfonts/fonts/captionfont.bin. Each printable glyph is drawn
// anti-aliased on the grey ramp of the font palette (17 + coverage x 22, with
// no coverage transparent), all glyphs sharing the top line: 17 rows, or 20
// for glyphs that reach below row 16. Codes without a glyph get a small box.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <vector>

#include "support/bitmapfonts/font_blob.h"

namespace {

constexpr int pixel_size = 19;   // FreeType em size in pixels
constexpr int baseline = 15;     // row below the baseline's last ink row
constexpr int short_height = 17;
constexpr int tall_height = 20;
constexpr int min_width = 2;
constexpr int max_width = 20;
constexpr int letter_gap = 2;    // the text drawing adds a tenth of the line height
constexpr unsigned char grey_first = 17;
constexpr unsigned char red = 12, dark_red = 4, cyan = 11;

bool has_font_glyph(int code) {
    return (code >= 33 && code <= 126) || code == 162 || code == 163 || code == 166 || code == 172;
}

void put_box(std::vector<unsigned char>& blob, unsigned char inside) {
    std::vector<unsigned char> pixels(15, red);
    for (size_t r = 1; r < 4; ++r) pixels[r * 3 + 1] = inside;
    append_glyph_entry(blob, 3, 5, pixels);
}

bool put_glyph(std::vector<unsigned char>& blob, FT_Face face, int code) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int ink_left = slot->bitmap_left < 0 ? 0 : slot->bitmap_left;
    const int advance = static_cast<int>(std::lround(static_cast<double>(slot->advance.x) / 64.0)) - letter_gap;
    int width = ink_left + static_cast<int>(bitmap.width);
    if (advance > width) width = advance;
    if (width < min_width) width = min_width;
    if (width > max_width) width = max_width;
    const int top = baseline - slot->bitmap_top;

    std::vector<unsigned char> cell(static_cast<size_t>(width) * tall_height, transparent_index);
    int lowest = 0;
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const int y = top + static_cast<int>(r);
        if (y < 0 || y >= tall_height) continue;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const int x = ink_left + static_cast<int>(c);
            const unsigned char coverage = bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + c];
            if (x >= width || coverage == 0) continue;
            cell[static_cast<size_t>(y * width + x)] =
                static_cast<unsigned char>(grey_first + std::lround(coverage / 255.0 * 22.0));
            if (y > lowest) lowest = y;
        }
    }
    const int height = lowest < short_height ? short_height : tall_height;
    cell.resize(static_cast<size_t>(width * height));
    append_glyph_entry(blob, static_cast<uint32_t>(width), static_cast<uint32_t>(height), cell);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: captionfont <DejaVuSans.ttf> <captionfont.bin>\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "captionfont: cannot open %s\n", argv[1]);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, pixel_size);

    std::vector<unsigned char> blob;
    for (int code = 0; code < 256; ++code) {
        if (code == 9) {
            append_glyph_entry(blob, 16, 1, std::vector<unsigned char>(16, transparent_index));
        } else if (code == ' ') {
            append_glyph_entry(blob, 2, 1, std::vector<unsigned char>(2, transparent_index));
        } else if (!has_font_glyph(code) || !put_glyph(blob, face, code)) {
            put_box(blob, code == 127 ? cyan : dark_red);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(blob.data(), 1, blob.size(), out) != blob.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "captionfont: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[2], blob.size());
    return 0;
}
