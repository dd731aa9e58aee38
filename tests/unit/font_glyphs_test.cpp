// ncgismall's glyphs against one another: at 5 texels tall, letters and digits
// that share most of their texels are read one for the other ("speed" as
// "zpeed", "ring" as "rin9"), so every pair a reader could confuse must differ
// by enough texels, read straight from the embedded blob.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/bitmapfonts/font_blob.h"

namespace {

std::vector<glyph_entry> small_font_glyphs() {
    std::vector<glyph_entry> glyphs;
    for (uint32_t offset = 0; glyph_entry_fits(font_blob_ncgismall, font_blob_ncgismall_size, offset);
         offset = glyph_entry_end(font_blob_ncgismall, offset))
        glyphs.push_back(glyph_entry_at(font_blob_ncgismall, offset));
    return glyphs;
}

// How bright a texel looks: black 0, grey 1, white 2 (the font's only colours).
int brightness(uint8_t index) { return index == 15 ? 2 : index == 7 ? 1 : 0; }

int brightness_at(const glyph_entry& g, int row, int column) {
    if (column < 0 || column >= static_cast<int>(g.width) || row >= static_cast<int>(g.height)) return 0;
    return brightness(g.pixels[static_cast<uint32_t>(row) * g.width + static_cast<uint32_t>(column)]);
}

// The difference between two glyphs in half texels (black against white counts
// 2, grey against either 1), at the placement of the narrower one inside the
// wider one where they look most alike: a reader sees a glyph's shape, not
// its width.
int difference(const glyph_entry& a, const glyph_entry& b) {
    const glyph_entry& wide = a.width >= b.width ? a : b;
    const glyph_entry& narrow = a.width >= b.width ? b : a;
    int least = 1 << 30;
    for (int shift = 0; shift <= static_cast<int>(wide.width - narrow.width); ++shift) {
        int d = 0;
        for (int row = 0; row < static_cast<int>(wide.height); ++row)
            for (int column = 0; column < static_cast<int>(wide.width); ++column)
                d += std::abs(brightness_at(wide, row, column) - brightness_at(narrow, row, column - shift));
        if (d < least) least = d;
    }
    return least;
}

std::string picture(const glyph_entry& g) {
    std::string rows;
    for (uint32_t row = 0; row < g.height; ++row) {
        for (uint32_t column = 0; column < g.width; ++column)
            rows += ".+#"[brightness(g.pixels[row * g.width + column])];
        rows += '\n';
    }
    return rows;
}

// Three whole texels: fewer, and the two read alike at the sizes the lattice
// texts and the phase-space figures are drawn.
constexpr int least_difference = 6;

TEST(SmallFont, GlyphsAReaderCouldConfuseDifferEnough) {
    const std::vector<glyph_entry> glyphs = small_font_glyphs();
    ASSERT_EQ(glyphs.size(), 256u);
    // Each group's glyphs are compared pairwise.
    // The statistics and readouts are nearly all digits: every two differ.
    const char* groups[] = {"sz", "g9q", "eac", "oa", "pP",         "nh", "l1I", "0OD", "S5", "B8",
                            "bh", "vy",  "np",  "1t", "QO", "0123456789"};
    for (const std::string group : groups)
        for (size_t i = 0; i < group.size(); ++i)
            for (size_t j = i + 1; j < group.size(); ++j) {
                const glyph_entry& a = glyphs[static_cast<unsigned char>(group[i])];
                const glyph_entry& b = glyphs[static_cast<unsigned char>(group[j])];
                EXPECT_GE(difference(a, b), least_difference)
                    << group[i] << " and " << group[j] << ":\n" << picture(a) << "\n" << picture(b);
            }
}

// | is a bar through every row, never broken like :, so "Max |x|" reads as
// written. p, g, q and y keep their bodies under the x-height and hang a tail
// into the bottom row: the stem runs unbroken from the x-height through the
// body, and the bottom row is lit, but narrower than a body's row.
TEST(SmallFont, BarsAndDescendersByTheirTexels) {
    const std::vector<glyph_entry> glyphs = small_font_glyphs();
    ASSERT_EQ(glyphs.size(), 256u);
    const glyph_entry& bar = glyphs['|'];
    ASSERT_EQ(bar.height, 5u);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(brightness_at(bar, row, 0), 2) << "| row " << row << "\n" << picture(bar);

    struct descender {
        unsigned char c;
        int stem;  // the tail's column
    };
    for (const descender d : {descender{'p', 0}, {'q', 2}, {'g', 2}, {'y', 2}}) {
        const glyph_entry& g = glyphs[d.c];
        SCOPED_TRACE(testing::Message() << d.c << "\n" << picture(g));
        ASSERT_EQ(g.height, 5u);
        auto row = [&](int r) {
            int lit = 0;
            for (int column = 0; column < static_cast<int>(g.width); ++column) lit += brightness_at(g, r, column);
            return lit;
        };
        EXPECT_EQ(row(0), 0) << "the body starts at the x-height";
        for (int r = 1; r < 4; ++r) EXPECT_EQ(brightness_at(g, r, d.stem), 2) << "stem row " << r;
        EXPECT_GE(row(4), 2) << "no tail";
        EXPECT_LT(row(4), 2 * static_cast<int>(g.width)) << "the bottom row is a body's, not a tail's";
    }
}

TEST(SmallFont, DifferenceCountsTexelsAtTheClosestPlacement) {
    // The measure itself, on glyphs made here: a shifted copy inside a wider
    // glyph differs by nothing; one texel from white to grey is 1, to black 2.
    const uint8_t narrow[] = {15, 0, 7, 15};           // 2 x 2
    const uint8_t wide[] = {0, 15, 0, 0, 7, 15};       // 3 x 2: the same, one column right
    const uint8_t greyed[] = {0, 7, 0, 0, 7, 15};      // its white corner grey
    const uint8_t blacked[] = {0, 0, 0, 0, 7, 15};     // and black
    const glyph_entry n{2, 2, narrow}, w{3, 2, wide}, g{3, 2, greyed}, b{3, 2, blacked};
    EXPECT_EQ(difference(n, w), 0);
    EXPECT_EQ(difference(w, n), 0);
    EXPECT_EQ(difference(n, g), 1);
    EXPECT_EQ(difference(n, b), 2);
}

}  // namespace
