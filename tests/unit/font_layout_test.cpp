// The font loader's pure steps: glyph layout in the texture with its row
// breaks and power-of-two sizes, the too-tall fatal report, palette
// conversion of glyph pixels, digit re-levelling on one mipmap level, and the
// properties every embedded blob must have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/bitmapfonts/font_registry.h"
#include "support/report/report.h"

namespace {

struct entry {
    uint8_t width, height, index;
};

std::vector<uint8_t> make_blob(const std::vector<entry>& entries) {
    std::vector<uint8_t> blob;
    for (const entry& e : entries) {
        blob.push_back(e.width);
        blob.push_back(e.height);
        blob.insert(blob.end(), static_cast<size_t>(e.width) * e.height, e.index);
    }
    return blob;
}

glyph_layout lay_out(font_record& record, const std::vector<uint8_t>& blob, uint32_t max_side = 2048) {
    return layout_glyphs(&record, blob.data(), static_cast<uint32_t>(blob.size()), max_side);
}

TEST(FontLayout, PowersOfTwo) {
    const struct {
        uint32_t in, out;
    } cases[] = {{1337, 2048}, {45, 64}, {8, 8}, {1, 1}, {5, 8}, {2049, 4096}, {64, 64}};
    for (const auto& c : cases) EXPECT_EQ(round_up_to_power_of_two(c.in), c.out) << c.in;
}

TEST(FontLayout, OneRowFontIsLineHeightTall) {
    // Tallest glyph 8, gap 2: glyphs at 0, 5+2, 5+2+3+2.
    font_record record{};
    std::vector<uint8_t> blob = make_blob({{5, 8, 15}, {3, 6, 15}, {1, 1, 1}});
    glyph_layout layout = lay_out(record, blob);
    EXPECT_EQ(layout.entries, 3u);
    EXPECT_EQ(record.line_height, 8u);
    EXPECT_EQ(layout.gap, 2u);
    EXPECT_EQ(record.glyph_x[0], 0u);
    EXPECT_EQ(record.glyph_x[1], 7u);
    EXPECT_EQ(record.glyph_x[2], 12u);
    EXPECT_EQ(layout.required_width, 13u);
    EXPECT_EQ(layout.texture_width, 16u);
    EXPECT_EQ(layout.texture_height, 8u);
    // Slots past the blob keep the pen after the last glyph, width 0, on the same row.
    for (int i = 3; i < glyph_slots; ++i) {
        ASSERT_EQ(record.glyph_width[i], 0u) << i;
        ASSERT_EQ(record.glyph_x[i], 15u) << i;
        ASSERT_EQ(record.glyph_y[i], 0u) << i;
    }
}

TEST(FontLayout, RowBreaksCountTheTrailingGap) {
    // line_height 20, gap 5, limit 2048: a 251-wide glyph with its gap takes 256.
    auto repeat = [](size_t n, entry e) { return std::vector<entry>(n, e); };
    auto join = [](std::vector<entry> a, const std::vector<entry>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const entry w251{251, 20, 15};
    const struct {
        const char* what;
        std::vector<entry> entries;
        uint32_t x, y;  // of the last glyph
        uint32_t texture_width, texture_height;
    } cases[] = {
        {"gap ends exactly at the limit: stays", repeat(8, w251), 1792, 0, 2048, 32},
        {"the glyph after passes the limit: next row", join(repeat(8, w251), {{1, 20, 15}}), 0, 25, 2048, 64},
        {"right edge at the limit, gap beyond: next row", join(join({{252, 20, 15}}, repeat(6, w251)), {{255, 20, 15}}),
         0, 25, 2048, 64},
    };
    for (const auto& c : cases) {
        font_record record{};
        std::vector<uint8_t> blob = make_blob(c.entries);
        glyph_layout layout = lay_out(record, blob);
        const uint32_t last = layout.entries - 1;
        EXPECT_EQ(layout.entries, c.entries.size()) << c.what;
        EXPECT_EQ(record.glyph_x[last], c.x) << c.what;
        EXPECT_EQ(record.glyph_y[last], c.y) << c.what;
        EXPECT_EQ(layout.texture_width, c.texture_width) << c.what;
        EXPECT_EQ(layout.texture_height, c.texture_height) << c.what;
    }
    // Width-10 glyphs advance 15: 136 fit (pen 2040), the 137th starts row 2 at y = 25.
    font_record record{};
    std::vector<uint8_t> blob = make_blob(std::vector<entry>(200, entry{10, 20, 15}));
    glyph_layout layout = lay_out(record, blob);
    EXPECT_EQ(record.glyph_x[135], 2025u);
    EXPECT_EQ(record.glyph_y[135], 0u);
    EXPECT_EQ(record.glyph_x[136], 0u);
    EXPECT_EQ(record.glyph_y[136], 25u);
    EXPECT_EQ(record.glyph_x[137], 15u);
    EXPECT_EQ(layout.required_width, 2035u);
    EXPECT_EQ(layout.required_height, 45u);
    EXPECT_EQ(layout.texture_height, 64u);
}

TEST(FontLayout, EmptyAndDamagedBlobs) {
    font_record record{};
    glyph_layout layout = layout_glyphs(&record, nullptr, 0, 2048);
    EXPECT_EQ(layout.entries, 0u);
    EXPECT_EQ(record.line_height, 1u);
    EXPECT_EQ(layout.gap, 0u);
    EXPECT_EQ(largest_glyph_width(&record), 0u);
    EXPECT_EQ(layout.texture_width, 1u);
    EXPECT_EQ(layout.texture_height, 1u);

    // An entry whose pixels run past the end is not read.
    std::vector<uint8_t> blob = make_blob({{2, 2, 15}, {4, 9, 15}});
    blob.pop_back();
    layout = lay_out(record, blob);
    EXPECT_EQ(layout.entries, 1u);
    EXPECT_EQ(record.line_height, 2u);
    EXPECT_EQ(record.glyph_width[1], 0u);
    // Nor is a lone header byte.
    blob = make_blob({{1, 1, 15}});
    blob.push_back(3);
    EXPECT_EQ(lay_out(record, blob).entries, 1u);

    // At most 512 entries are read.
    blob = make_blob(std::vector<entry>(600, entry{1, 1, 15}));
    EXPECT_EQ(lay_out(record, blob).entries, 512u);
}

void report_to_stderr(report_record* record) { std::fprintf(stderr, "%s:%d %s\n", record->source, record->line, record->message); }

TEST(FontLayoutDeathTest, TooTallTextureEndsTheProcess) {
    // Eleven 251-wide glyphs at line height 20 under a 256 limit: one per row,
    // rows 25 apart, 270 rows in all, rounded to 512.
    font_record record{};
    std::vector<uint8_t> blob = make_blob(std::vector<entry>(11, entry{251, 20, 15}));
    glyph_layout layout = lay_out(record, blob, 256);
    EXPECT_EQ(layout.texture_width, 256u);
    EXPECT_EQ(layout.required_height, 270u);
    check_glyph_texture_fits("captionfont", lay_out(record, make_blob({{251, 20, 15}}), 256), 256);  // fits: returns
    EXPECT_EXIT(
        {
            report_handler = report_to_stderr;
            check_glyph_texture_fits("captionfont", layout, 256);
        },
        ::testing::ExitedWithCode(1),
        "bitmapfonts:1321 Font 'captionfont' required texture of size 256x512 but maxtx=256");
}

TEST(FontLayout, GlyphPixelsThroughThePalette) {
    // Glyph 0: 2 x 2 of indices 255, 0 / 15, 4; glyph 1: 1 x 1 of 8. Gap 0 (line height 2).
    std::vector<uint8_t> blob = {2, 2, 255, 0, 15, 4, 1, 1, 8};
    font_record record{};
    glyph_layout layout = lay_out(record, blob);
    ASSERT_EQ(layout.texture_width, 4u);
    ASSERT_EQ(layout.texture_height, 2u);
    std::vector<uint8_t> rgba(4 * 2 * 4, 0);
    fill_glyph_image(&record, blob.data(), layout, rgba.data());
    const std::vector<uint8_t> expected = {
        0, 0, 0, 0,        0, 0, 0, 255,    63, 63, 63, 255, 0, 0, 0, 0,  // row 0: transparent, black, grey 8, untouched
        255, 255, 255, 255, 127, 0, 0, 255, 0, 0, 0, 0,      0, 0, 0, 0,  // row 1: white, dark red (0.5 -> 127)
    };
    EXPECT_EQ(rgba, expected);
}

TEST(FontLayout, DigitRelevellingTouchesOnlyDigitRectangles) {
    // On level 1 of a 16 x 8 texture (8 x 4), digit '0' at texel x 4, 4 wide,
    // line height 8 covers columns 2-3, rows 0-3. Glyph '1' is 1 wide: zero on level 1.
    font_record record{};
    record.line_height = 8;
    record.glyph_x['0'] = 4;
    record.glyph_width['0'] = 4;
    record.glyph_x['1'] = 10;
    record.glyph_width['1'] = 1;
    record.glyph_x['A'] = 12;
    record.glyph_width['A'] = 4;
    const int w = 8, h = 4;
    std::vector<uint8_t> level(w * h * 4, 100);
    level[(0 * w + 2) * 4 + 0] = 200;  // the brightest byte of the rectangle
    level[(1 * w + 3) * 4 + 1] = 0;
    std::vector<uint8_t> before = level;
    relevel_digit_glyphs(&record, 1, w, h, level.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < 4; ++b) {
                const size_t i = static_cast<size_t>((y * w + x) * 4 + b);
                if (x < 2 || x > 3) {
                    ASSERT_EQ(level[i], before[i]) << x << "," << y;
                    continue;
                }
                // 200 is scaled to 255.4 and stays full; 100 becomes 127 and is lifted to 193; 0 stays 0.
                const int want = before[i] == 200 ? 255 : before[i] == 100 ? 193 : 0;
                ASSERT_EQ(level[i], want) << x << "," << y << "," << b;
            }
}

// ---- the embedded blobs ---------------------------------------------------

struct blob_rules {
    const char* name;
    const unsigned char* blob;
    unsigned length;
    unsigned expected_length;  // redrawn glyphs keep their sizes, so the blob keeps its length
    int tallest;
    int min_width, max_width;
    std::set<int> printable_heights;
    std::set<int> colours;  // palette indices a printable glyph may use
};

bool printable(int code) { return (code >= 33 && code <= 126) || code == 162 || code == 163 || code == 166 || code == 172; }

std::set<int> caption_colours() {
    std::set<int> s{255};
    for (int i = 17; i <= 39; ++i) s.insert(i);
    return s;
}

TEST(EmbeddedFonts, BlobsFollowTheirRules) {
    const blob_rules fonts[] = {
        {"ncgibig", font_blob_ncgibig, font_blob_ncgibig_size, 4103, 8, 1, 8, {8}, {0, 15}},
        {"ncgismall", font_blob_ncgismall, font_blob_ncgismall_size, 2195, 5, 1, 5, {5}, {0, 7, 15}},
        {"captionfont", font_blob_captionfont, font_blob_captionfont_size, 20978, 20, 2, 20, {17, 20},
         caption_colours()},
    };
    for (const blob_rules& f : fonts) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.length, f.expected_length);
        uint32_t offset = 0;
        int code = 0, tallest = 0;
        for (; offset < f.length && code < 512; ++code) {
            ASSERT_LE(offset + 2, f.length);
            const int w = f.blob[offset], h = f.blob[offset + 1];
            const unsigned char* pixels = f.blob + offset + 2;
            const auto area = static_cast<uint32_t>(w * h);
            ASSERT_LE(offset + 2 + area, f.length) << code;
            if (h > tallest) tallest = h;
            std::set<int> used(pixels, pixels + w * h);
            const bool caption = f.tallest == 20;
            if (printable(code)) {
                EXPECT_GE(w, f.min_width) << code;
                EXPECT_LE(w, f.max_width) << code;
                EXPECT_TRUE(f.printable_heights.count(h)) << code << " is " << h << " tall";
                for (int c : used) EXPECT_TRUE(f.colours.count(c)) << code << " uses " << c;
                const bool inked = caption ? used.size() > used.count(255) : used.count(15) == 1;
                EXPECT_TRUE(inked) << code << " draws nothing";
            } else if (code == ' ') {
                EXPECT_EQ(w, f.tallest == 5 ? 1 : 2);
                EXPECT_EQ(h, 1);
                EXPECT_EQ(used, std::set<int>{caption ? 255 : 0});
            } else if (caption && code == 9) {
                EXPECT_EQ(w, 16);
                EXPECT_EQ(h, 1);
                EXPECT_EQ(used, std::set<int>{255});
            } else if (caption) {
                EXPECT_EQ(w, 3) << code;
                EXPECT_EQ(h, 5) << code;
                EXPECT_EQ(used, (code == 127 ? std::set<int>{11, 12} : std::set<int>{4, 12})) << code;
            } else {
                EXPECT_EQ(w, 1) << code;
                EXPECT_EQ(h, 1) << code;
                EXPECT_EQ(used, std::set<int>{1}) << code;
            }
            offset += 2 + area;
        }
        EXPECT_EQ(code, 256);
        EXPECT_EQ(offset, f.length);
        EXPECT_EQ(tallest, f.tallest);
    }
}

}  // namespace
