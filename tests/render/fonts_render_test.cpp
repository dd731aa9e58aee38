// The embedded fonts on real OpenGL (SDL's offscreen driver, Mesa): loading
// and registration, glyph texture sizes, the software mipmap chain read back
// level by level, digit re-levelling, and text drawn into the frame buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/bitmapfonts/font_blob.h"
#include "support/bitmapfonts/font_registry.h"
#include "support/bitmapfonts/palette.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/texture.h"
#include "support/gfx_opengl/window.h"

namespace {

bool window_open = false;

class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (window_open) return;
        use_headless_display();
        ASSERT_EQ(open_window("test", nullptr), window_step::ready);
        load_embedded_fonts();
        window_open = true;
    }
    void SetUp() override {
        select_default_font();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

struct loaded_blob {
    const char* name;
    const unsigned char* blob;
    unsigned length;
};
const loaded_blob blobs[3] = {{"ncgibig", font_blob_ncgibig, font_blob_ncgibig_size},
                              {"ncgismall", font_blob_ncgismall, font_blob_ncgismall_size},
                              {"captionfont", font_blob_captionfont, font_blob_captionfont_size}};

std::vector<uint8_t> read_level(unsigned texture, int level, unsigned format, int components, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(texture_stride(*width, components)) *
                                static_cast<size_t>(*height > 0 ? *height : 0));
    if (!pixels.empty()) glGetTexImage(GL_TEXTURE_2D, level, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The entries of a blob read straight from its bytes: width, height, pixels.
std::vector<glyph_entry> blob_glyphs(const loaded_blob& b) {
    std::vector<glyph_entry> glyphs;
    for (uint32_t offset = 0; glyph_entry_fits(b.blob, b.length, offset); offset = glyph_entry_end(b.blob, offset))
        glyphs.push_back(glyph_entry_at(b.blob, offset));
    return glyphs;
}

bool power_of_two(uint32_t n) { return n && (n & (n - 1)) == 0; }

TEST_F(Fonts, LoadInOrderWithEveryGlyphWhereItsRecordSays) {
    ASSERT_GE(font_registry.count, 3u);
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const uint32_t max_side = max_size < 2048 ? static_cast<uint32_t>(max_size) : 2048;
    const uint32_t line_heights[3] = {8, 5, 20};
    float red[256], green[256], blue[256];
    build_palette(red, green, blue);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(blobs[i].name);
        font_record* r = registered_font(static_cast<uint32_t>(i));
        EXPECT_STREQ(r->name, blobs[i].name);
        const uint32_t lh = line_heights[i], gap = lh / 4;
        ASSERT_EQ(r->line_height, lh);
        EXPECT_EQ(r->params.base, r);
        EXPECT_EQ(r->params.origin_marker, 512);
        EXPECT_NE(r->texture, 0u);
        const std::vector<glyph_entry> glyphs = blob_glyphs(blobs[i]);
        ASSERT_EQ(glyphs.size(), 256u);

        // Rows packed from the left, lh + gap apart; on a row each glyph starts
        // a gap after the one before, and a row ends only where the next glyph
        // with its gap would pass the side limit.
        uint32_t right = 0;
        for (uint32_t n = 0; n < 256; ++n) {
            ASSERT_EQ(r->glyph_width[n], glyphs[n].width) << n;
            const uint32_t x = r->glyph_x[n], y = r->glyph_y[n];
            if (n == 0) {
                ASSERT_EQ(x, 0u);
                ASSERT_EQ(y, 0u);
            } else {
                const uint32_t pen = r->glyph_x[n - 1] + glyphs[n - 1].width + gap;
                if (y == r->glyph_y[n - 1]) {
                    ASSERT_EQ(x, pen) << n;
                    ASSERT_LE(x + glyphs[n].width + gap, max_side) << n;
                } else {
                    ASSERT_EQ(y, r->glyph_y[n - 1] + lh + gap) << n;
                    ASSERT_EQ(x, 0u) << n;
                    ASSERT_GT(pen + glyphs[n].width + gap, max_side) << n;
                }
            }
            if (x + glyphs[n].width > right) right = x + glyphs[n].width;
        }
        // Slots past the blob are empty and keep the pen after glyph 255.
        for (uint32_t n = 256; n < 512; ++n) {
            ASSERT_EQ(r->glyph_width[n], 0u) << n;
            ASSERT_EQ(r->glyph_x[n], r->glyph_x[255] + glyphs[255].width + gap) << n;
            ASSERT_EQ(r->glyph_y[n], r->glyph_y[255]) << n;
        }

        // The texture: the smallest powers of two that hold every glyph.
        int width = 0, height = 0;
        const std::vector<uint8_t> level0 = read_level(r->texture, 0, GL_RGBA, 4, &width, &height);
        EXPECT_EQ(r->texture_width, static_cast<uint32_t>(width));
        EXPECT_EQ(r->texture_height, static_cast<uint32_t>(height));
        const uint32_t bottom = r->glyph_y[255] + lh;
        EXPECT_TRUE(power_of_two(r->texture_width) && r->texture_width >= right && r->texture_width < 2 * right);
        EXPECT_TRUE(power_of_two(r->texture_height) && r->texture_height >= bottom && r->texture_height < 2 * bottom);

        // Level 0 holds each glyph's pixels in palette colours (index 255
        // transparent) at its place, and transparent black everywhere else.
        std::vector<uint8_t> expected(level0.size(), 0);
        for (uint32_t n = 0; n < 256; ++n)
            for (uint32_t row = 0; row < glyphs[n].height; ++row)
                for (uint32_t col = 0; col < glyphs[n].width; ++col) {
                    const uint8_t k = glyphs[n].pixels[row * glyphs[n].width + col];
                    uint8_t* t = expected.data() + ((r->glyph_y[n] + row) * static_cast<size_t>(width) + r->glyph_x[n] + col) * 4;
                    if (k == 255) continue;
                    t[0] = static_cast<uint8_t>(red[k]  * 255.9);
                    t[1] = static_cast<uint8_t>(green[k]  * 255.9);
                    t[2] = static_cast<uint8_t>(blue[k]  * 255.9);
                    t[3] = 255;
                }
        EXPECT_EQ(level0, expected);
    }
    EXPECT_EQ(registered_font(0)->texture_height, 8u);
    EXPECT_EQ(registered_font(2)->texture_height, 64u);
    EXPECT_STREQ(current_font->name, "ncgibig");
    EXPECT_EQ(current_line_height, 8);
}

TEST_F(Fonts, SoftwareMipmapsFollowTheBoxFilterLevelByLevel) {
    const int saved = mipmap_support;
    mipmap_support = 0;
    // 3 components and a width whose rows need padding: 30 bytes per row in 32.
    const int w = 10, h = 6, c = 3;
    std::vector<uint8_t> level0(static_cast<size_t>(texture_stride(w, c)) * h);
    for (size_t i = 0; i < level0.size(); ++i) level0[i] = static_cast<uint8_t>(i * 53 + 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, c, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, level0.data());
    generate_mipmaps(GL_TEXTURE_2D);

    std::vector<uint8_t> expected = level0;
    mip_step step{w, h, true};
    int level = 1;
    while (step.more) {
        step = halve_level(c, step.width, step.height, expected.data());
        int lw = 0, lh = 0;
        std::vector<uint8_t> got = read_level(texture, level, GL_RGB, c, &lw, &lh);
        ASSERT_EQ(lw, step.width) << level;
        ASSERT_EQ(lh, step.height) << level;
        const int stride = texture_stride(lw, c);
        for (int y = 0; y < lh; ++y)
            EXPECT_TRUE(std::equal(got.begin() + y * stride, got.begin() + y * stride + lw * c, expected.begin() + y * stride))
                << "level " << level << " row " << y;
        ++level;
    }
    EXPECT_EQ(level, 4);  // levels 1 to 3: 5 x 3, 2 x 1, 1 x 1
    int lw = -1, lh = -1;
    read_level(texture, level, GL_RGB, c, &lw, &lh);
    EXPECT_EQ(lw, 0);

    // A sized RGBA texture is rebuilt as RGB: its smaller levels lose their alpha.
    std::vector<uint8_t> rgba(4 * 4 * 4, 10);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    generate_mipmaps(GL_TEXTURE_2D);
    std::vector<uint8_t> small = read_level(texture, 1, GL_RGBA, 4, &lw, &lh);
    ASSERT_EQ(lw, 2);
    EXPECT_EQ(small[0], 10);
    EXPECT_EQ(small[3], 255);

    // A 1 x 1 texture gets no further levels.
    GLuint single = 0;
    glGenTextures(1, &single);
    glBindTexture(GL_TEXTURE_2D, single);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    generate_mipmaps(GL_TEXTURE_2D);
    read_level(single, 1, GL_RGBA, 4, &lw, &lh);
    EXPECT_EQ(lw, 0);
    glDeleteTextures(1, &single);
    glDeleteTextures(1, &texture);
    mipmap_support = saved;
}

TEST_F(Fonts, DigitRelevellingChangesOnlyDigitRectanglesBelowLevelZero) {
    // Against the chain the box filter makes from the same level 0: outside the
    // digits' rectangles nothing changes; inside, zero stays zero, nothing gets
    // darker, and each rectangle's brightest byte becomes full (255). The exact
    // curve is checked by hand-computed values in the unit tests.
    for (uint32_t f = 0; f < 3; ++f) {
        const font_record* r = registered_font(f);
        SCOPED_TRACE(r->name);
        int w = 0, h = 0;
        std::vector<uint8_t> level0 = read_level(r->texture, 0, GL_RGBA, 4, &w, &h);
        GLuint plain = 0;
        glGenTextures(1, &plain);
        glBindTexture(GL_TEXTURE_2D, plain);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
        generate_mipmaps(GL_TEXTURE_2D);
        bool changed_somewhere = false;
        for (int level = 1;; ++level) {
            int lw = 0, lh = 0, pw = 0, ph = 0;
            const std::vector<uint8_t> enhanced = read_level(r->texture, level, GL_RGBA, 4, &lw, &lh);
            const std::vector<uint8_t> reference = read_level(plain, level, GL_RGBA, 4, &pw, &ph);
            ASSERT_EQ(lw, pw);
            ASSERT_EQ(lh, ph);
            if (lw == 0) break;
            std::vector<bool> in_digit(static_cast<size_t>(lw) * static_cast<size_t>(lh), false);
            for (int d = '0'; d <= '9'; ++d) {
                const int x0 = static_cast<int>(r->glyph_x[d] >> level);
                const int x1 = std::min(lw, x0 + static_cast<int>(r->glyph_width[d] >> level));
                const int y0 = static_cast<int>(r->glyph_y[d] >> level);
                const int y1 = std::min(lh, static_cast<int>((r->glyph_y[d] + r->line_height) >> level));
                uint8_t brightest = 0, brightest_before = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        in_digit[static_cast<size_t>(y) * static_cast<size_t>(lw) + static_cast<size_t>(x)] = true;
                        for (int b = 0; b < 4; ++b) {
                            const size_t i =
                                (static_cast<size_t>(y) * static_cast<size_t>(lw) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(b);
                            brightest = std::max(brightest, enhanced[i]);
                            brightest_before = std::max(brightest_before, reference[i]);
                        }
                    }
                if (brightest_before > 0) {
                    EXPECT_EQ(brightest, 255) << "digit " << char(d) << " level " << level;
                }
            }
            for (size_t t = 0; t < in_digit.size(); ++t)
                for (size_t b = 0; b < 4; ++b) {
                    const size_t i = t * 4 + b;
                    if (!in_digit[t]) {
                        ASSERT_EQ(enhanced[i], reference[i]) << "level " << level << " texel " << t;
                        continue;
                    }
                    ASSERT_GE(enhanced[i], reference[i]) << "level " << level << " texel " << t;
                    if (reference[i] == 0) {
                        ASSERT_EQ(enhanced[i], 0) << "level " << level << " texel " << t;
                    }
                    changed_somewhere |= enhanced[i] != reference[i];
                }
            if (lw == 1 && lh == 1) break;
        }
        EXPECT_TRUE(changed_somewhere);
        glDeleteTextures(1, &plain);
    }
}

// Every level of the three glyph textures as the software mipmap chain makes
// them, digits re-levelled, against the digests in digit_levels.txt, which
// the browser test checks the page's textures against too: the page (which
// has only the software chain) makes the levels the desktop makes. (Where
// the context generates mipmaps itself, the desktop uses that instead, whose
// rounding is the driver's.) On a mismatch the lines this build gives are
// printed, to compare (or, after a deliberate change of the fonts, to take
// as the new table).
TEST_F(Fonts, EveryLevelMatchesTheTableThePageIsCheckedAgainst) {
    std::map<std::string, std::string> want;
    std::ifstream table(std::filesystem::path(__FILE__).parent_path() / "digit_levels.txt");
    ASSERT_TRUE(table) << "digit_levels.txt";
    for (std::string line; std::getline(table, line);) {
        std::istringstream words(line);
        std::string font, level, size, digest;
        if (line.empty() || line[0] == '#' || !(words >> font >> level >> size >> digest)) continue;
        want[font + " " + level] = size + " " + digest;
    }
    std::string mine;
    size_t levels = 0;
    bool all_equal = true;
    for (uint32_t f = 0; f < 3; ++f) {
        const font_record* r = registered_font(f);
        font_record software = *r;
        int w = 0, h = 0;
        const std::vector<uint8_t> level0 = read_level(r->texture, 0, GL_RGBA, 4, &w, &h);
        glGenTextures(1, &software.texture);
        glBindTexture(GL_TEXTURE_2D, software.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
        const int driver_support = mipmap_support;
        mipmap_support = 0;
        generate_mipmaps(GL_TEXTURE_2D);
        mipmap_support = driver_support;
        enhance_digit_mip(&software);
        for (int level = 0;; ++level) {
            const std::vector<uint8_t> pixels = read_level(software.texture, level, GL_RGBA, 4, &w, &h);
            if (w == 0) break;
            uint32_t digest = 0x811c9dc5u;  // FNV-1a
            for (uint8_t b : pixels) digest = (digest ^ b) * 16777619u;
            char line[96];
            std::snprintf(line, sizeof line, "%dx%d %08x", w, h, digest);
            const std::string key = std::string(r->name) + " " + std::to_string(level);
            all_equal &= want.count(key) && want[key] == line;
            mine += key + " " + line + "\n";
            ++levels;
            if (w == 1 && h == 1) break;
        }
        glDeleteTextures(1, &software.texture);
    }
    EXPECT_TRUE(all_equal && levels == want.size()) << "this build's levels:\n" << mine;
}

struct frame_box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // lit pixels, inclusive
    bool only_red = true;
};

std::vector<uint8_t> read_frame() {
    std::vector<uint8_t> pixels(static_cast<size_t>(screen_width) * static_cast<size_t>(screen_height) * 4);
    glReadPixels(0, 0, screen_width, screen_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The pixel at window x, y (y down from the top).
const uint8_t* pixel_at(const std::vector<uint8_t>& frame, int x, int y) {
    return frame.data() +
           (static_cast<size_t>(screen_height - 1 - y) * static_cast<size_t>(screen_width) + static_cast<size_t>(x)) * 4;
}

bool lit(const std::vector<uint8_t>& frame, int x, int y) {
    const uint8_t* p = pixel_at(frame, x, y);
    return p[0] || p[1] || p[2];
}

frame_box lit_box(const std::vector<uint8_t>& frame) {
    frame_box box;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            if (!lit(frame, x, y)) continue;
            const uint8_t* p = pixel_at(frame, x, y);
            if (p[1] || p[2]) box.only_red = false;
            if (x < box.left) box.left = x;
            if (x > box.right) box.right = x;
            if (y < box.top) box.top = y;
            if (y > box.bottom) box.bottom = y;
        }
    return box;
}

void clear_frame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST_F(Fonts, TwoRedGlyphsWhereTheyBelong) {
    clear_frame();
    const float last_y = draw_text_at(10, 20, "AB", 0xFF0000);
    EXPECT_EQ(last_y, 20.0f);
    const std::vector<uint8_t> frame = read_frame();
    // 'A' is 5 texels wide and advances 5 + trunc(0.8 + 0.5) = 6; 'B' follows at x 16.
    // Capitals fill rows 0 to 6 of the 8-row cell.
    frame_box box = lit_box(frame);
    EXPECT_TRUE(box.only_red);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.bottom, 26);
    // Row 0 of 'A' is ".###.", of 'B' "####.", with the letter gap between: full red at texel centres.
    const char* row0 = ".###..####.";
    for (int x = 10; x <= 20; ++x) {
        const bool want = row0[x - 10] == '#';
        EXPECT_EQ(lit(frame, x, 20), want) << x;
        if (want) {
            EXPECT_EQ(pixel_at(frame, x, 20)[0], 255) << x;
        }
    }
    // The colour stays; the rest of the state is put back.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Fonts, ATextCutShortDrawsWhatComesBeforeTheCut) {
    // A command or reference cut off by the terminator ends the text: the
    // frame is the one "AB" alone gives, in heap buffers exactly as long as
    // the text, so the sanitizer build sees any read past the terminator.
    clear_frame();
    draw_text_at(10, 20, "AB", 0xFF0000);
    const std::vector<uint8_t> whole = read_frame();
    const std::vector<char> cut_texts[] = {{'A', 'B', 5, 0}, {'A', 'B', 2, 1, 0}, {'A', 'B', 5, 0, 0, 0, 0}};
    for (const std::vector<char>& text : cut_texts) {
        clear_frame();
        EXPECT_EQ(draw_text_at(10, 20, {text.data(), text.size()}, 0xFF0000), 20.0f);
        EXPECT_TRUE(read_frame() == whole) << text.size() << " bytes";
    }
}

TEST_F(Fonts, RaisedExponentSitsAboveTheLine) {
    clear_frame();
    char text[64] = "10^{31}";
    compile_scripts(text, sizeof text, -1, 0, 256);
    select_font(":scale=2");
    font_record* doubled = current_font;
    ASSERT_EQ(current_line_height, 16);
    draw_text_at(100, 200, text, 0xFFFFFF);
    EXPECT_EQ(current_font, doubled);
    // The markup's 0.7 of the doubled font comes to 1.4 texels a texel, drawn
    // at the whole 1: by the font itself, with no font of a fractional size made.
    for (uint32_t i = 0; i < font_registry.count; ++i)
        EXPECT_EQ(std::string(registered_font(i)->name).find("1.39"), std::string::npos) << registered_font(i)->name;

    const std::vector<uint8_t> frame = read_frame();
    // "1" and "0" advance 12 each at factor 2, so "31" starts at x 124, raised by
    // trunc(8 x 2 x 38 + 128) / 256 = 2 pixels: its top row is y 198.
    auto any_lit = [&](int x0, int x1, int y) {
        for (int x = x0; x < x1; ++x)
            if (lit(frame, x, y)) return true;
        return false;
    };
    EXPECT_FALSE(any_lit(100, 124, 199));
    EXPECT_TRUE(any_lit(100, 124, 200));
    EXPECT_FALSE(any_lit(124, 145, 197));
    EXPECT_TRUE(any_lit(124, 131, 198));
    // The exponent is smaller: its 7 rows at 1 end before the 2 x 7 rows of the digits.
    EXPECT_TRUE(any_lit(124, 131, 204));
    EXPECT_FALSE(any_lit(124, 145, 205));
    EXPECT_TRUE(any_lit(100, 124, 213));
    // Both sizes are whole blocks of texels, sampled by nearest texel: the
    // text has only the font's own shades of white, with no blend between them.
    std::set<uint32_t> colours;
    for (int y = 190; y < 220; ++y)
        for (int x = 95; x < 150; ++x) {
            const uint8_t* p = pixel_at(frame, x, y);
            colours.insert(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    float red[256], green[256], blue[256];
    build_palette(red, green, blue);
    std::set<uint32_t> font_shades = {0};
    for (const glyph_entry& g : blob_glyphs(blobs[0]))
        for (uint32_t t = 0; t < g.width * g.height; ++t)
            if (g.pixels[t] != transparent_index) {
                const auto shade = [&](float c) { return static_cast<uint32_t>(c * 255 + 0.5f); };
                font_shades.insert(shade(red[g.pixels[t]]) << 16 | shade(green[g.pixels[t]]) << 8 |
                                   shade(blue[g.pixels[t]]));
            }
    for (uint32_t c : colours) EXPECT_TRUE(font_shades.count(c)) << std::hex << c;
}

}  // namespace
