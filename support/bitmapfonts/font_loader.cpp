// The font loader: turns an embedded blob into one RGBA glyph texture with a
// full mipmap chain, brightens the small levels of the digits, and registers
// the font. Layout and pixel conversion are pure; the GL steps come last.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bitmapfonts.h"
#include "font_blob.h"
#include "font_registry.h"
#include "palette.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/texture.h"
#include "support/report/report.h"

#ifndef GL_CLAMP_TO_EDGE
// Headers that stop at OpenGL 1.1 lack this constant, which arrived with OpenGL 1.2.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

constexpr uint32_t largest_texture_side = 2048;

// Gives 1 for 0 and for 1, keeps an exact power and rounds 300 up to 512. n must not pass 2^31,
// the largest power p can hold.
uint32_t round_up_to_power_of_two(uint32_t n) {
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Works in two passes because the row height and gap depend on the tallest glyph, which is known
// after the whole blob has been scanned. The second pass reads just the entries the first one
// counted, so it needs no bounds checks of its own.
glyph_layout layout_glyphs(font_record* record, const uint8_t* blob, uint32_t length, uint32_t max_texture_side) {
    glyph_layout layout{};
    // Starting at 1 keeps line_height above zero even for a blob without a usable entry.
    uint32_t tallest = 1;
    for (uint32_t offset = 0;
         offset < length && layout.entries < glyph_slots && glyph_entry_fits(blob, length, offset);
         ++layout.entries) {
        if (glyph_entry_at(blob, offset).height > tallest) tallest = glyph_entry_at(blob, offset).height;
        offset = glyph_entry_end(blob, offset);
    }
    record->line_height = tallest;
    const uint32_t gap = tallest / 4;
    layout.gap = gap;

    uint32_t px = 0, py = 0, offset = 0, required_width = 1;
    for (uint32_t i = 0; i < glyph_slots; ++i) {
        // A provisional place, overwritten below when the glyph has to move to a new row.
        record->glyph_x[i] = px;
        record->glyph_y[i] = py;
        // Slots without an entry get width 0, so they add nothing to the widest glyph and the
        // digit pass skips them.
        if (i >= layout.entries) {
            record->glyph_width[i] = 0;
            continue;
        }
        const uint32_t w = glyph_entry_at(blob, offset).width;
        record->glyph_width[i] = w;
        offset = glyph_entry_end(blob, offset);
        // With a limit of 64, tallest 16 and gap 4, glyphs 20 wide start at x 0 and 24. The third
        // would bring px to 72, so it goes to x 0, y 20, and px restarts at 24.
        px += w + gap;
        // The trailing gap counts: a glyph that ends exactly at the edge but
        // whose gap passes it starts the next row.
        if (px > max_texture_side) {
            py += tallest + gap;
            record->glyph_x[i] = 0;
            record->glyph_y[i] = py;
            px = w + gap;
        }
        // Measured to the glyph's right edge without the gap: in that example 24 + 20 = 44, which
        // rounds up to a texture width of 64.
        if (record->glyph_x[i] + w > required_width) required_width = record->glyph_x[i] + w;
    }
    layout.required_width = required_width;
    // py is the top of the last row, so one more row height completes it: 20 + 16 = 36, rounded up
    // to 64.
    layout.required_height = py + tallest;
    layout.texture_width = round_up_to_power_of_two(required_width);
    layout.texture_height = round_up_to_power_of_two(layout.required_height);
    return layout;
}

void check_glyph_texture_fits(const char* name, const glyph_layout& layout, uint32_t max_texture_side) {
    // Rows wrap at the limit, so a larger font grows downwards and the height is what shows that
    // it does not fit.
    if (layout.texture_height <= max_texture_side) return;
    char message[512];
    std::snprintf(message, sizeof message, "Font '%s' required texture of size %dx%d but maxtx=%d", name,
                  static_cast<int>(layout.texture_width), static_cast<int>(layout.texture_height),
                  static_cast<int>(max_texture_side));
    report_fatal("bitmapfonts", 1321, message, 1);
}

void fill_glyph_image(const font_record* record, const uint8_t* blob, const glyph_layout& layout, uint8_t* rgba) {
    float red[palette_size], green[palette_size], blue[palette_size];
    build_palette(red, green, blue);
    uint8_t colour[palette_size][3];
    for (int k = 0; k < palette_size; ++k) {
        // The cast truncates, so scaling by 255.9 lets a component of 1.0 reach 255; 0.5 becomes
        // 127.
        colour[k][0] = static_cast<uint8_t>(red[k] * 255.9);
        colour[k][1] = static_cast<uint8_t>(green[k] * 255.9);
        colour[k][2] = static_cast<uint8_t>(blue[k] * 255.9);
    }
    const size_t row_bytes = static_cast<size_t>(layout.texture_width) * 4;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < layout.entries; ++i) {
        const glyph_entry entry = glyph_entry_at(blob, offset);
        const uint32_t w = entry.width, h = entry.height;
        const uint8_t* pixel = entry.pixels;
        for (uint32_t r = 0; r < h; ++r) {
            // Recomputed per row because a texture row is wider than the glyph, while pixel simply
            // runs on through the entry's contiguous rows. The places must come from layout_glyphs
            // run on the same blob.
            uint8_t* texel = rgba + (record->glyph_y[i] + r) * row_bytes + static_cast<size_t>(record->glyph_x[i]) * 4;
            for (uint32_t c = 0; c < w; ++c, ++pixel, texel += 4) {
                if (*pixel == transparent_index) continue;  // the image starts all zero
                texel[0] = colour[*pixel][0];
                texel[1] = colour[*pixel][1];
                texel[2] = colour[*pixel][2];
                texel[3] = 255;
            }
        }
        offset = glyph_entry_end(blob, offset);
    }
}

uint32_t largest_glyph_width(const font_record* record) {
    uint32_t widest = 0;
    for (uint32_t w : record->glyph_width)
        if (w > widest) widest = w;
    return widest;
}

// Leaves the record's texture bound. find_font also calls this for derived records, which share
// their source's texture.
void read_texture_size(font_record* record) {
    if (record->texture == 0) return;
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, record->texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    record->texture_width = static_cast<uint32_t>(width);
    record->texture_height = static_cast<uint32_t>(height);
}

// A power curve with exponent 0.4 that lifts the mid tones of a faded digit.
static const uint8_t* digit_curve() {
    static uint8_t table[256];
    static bool filled = false;
    if (!filled) {
        // Entry 0 stays 0, so empty texels stay empty. 128 maps to 193 and 255 to 255, so the gain
        // is largest in the darker half.
        for (int n = 1; n < 256; ++n) table[n] = static_cast<uint8_t>(std::pow(n * 0.003907776475185619, 0.4) * 255.9);
        filled = true;
    }
    return table;
}

static void relevel_rectangle(int x0, int width, int y0, int y1, int level_width, uint8_t* rgba) {
    // The small floor avoids a division by zero in an all-zero rectangle, where the index below is
    // still 0.
    double brightest = 0.001;
    for (int y = y0; y < y1; ++y)
        for (int b = 0; b < width * 4; ++b) {
            uint8_t v = rgba[(static_cast<size_t>(y) * static_cast<size_t>(level_width) + static_cast<size_t>(x0)) * 4 +
                             static_cast<size_t>(b)];
            if (v > brightest) brightest = v;
        }
    // Stretches the brightest byte to index 255: with a brightest of 100, a byte of 50 becomes
    // index 127. As v cannot pass brightest, the index stays inside the 256 entries.
    const double factor = 255.4 / brightest;
    const uint8_t* curve = digit_curve();
    for (int y = y0; y < y1; ++y)
        for (int b = 0; b < width * 4; ++b) {
            uint8_t& v = rgba[(static_cast<size_t>(y) * static_cast<size_t>(level_width) + static_cast<size_t>(x0)) * 4 +
                              static_cast<size_t>(b)];
            v = curve[static_cast<int>(v * factor)];
        }
}

void relevel_digit_glyphs(const font_record* record, int level, int level_width, int level_height, uint8_t* rgba) {
    auto relevel_glyph = [&](int i) {
        // Each level halves both sides, so level 0 places are shifted right by the level: at level
        // 2, x 24 and width 10 become 6 and 2.
        int x0 = static_cast<int>(record->glyph_x[i] >> level);
        int width = static_cast<int>(record->glyph_width[i] >> level);
        int y0 = static_cast<int>(record->glyph_y[i] >> level);
        // The record keeps no height per glyph, so the rectangle spans the full line height.
        int y1 = static_cast<int>((record->glyph_y[i] + record->line_height) >> level);
        if (x0 + width > level_width) width = level_width - x0;
        if (y1 > level_height) y1 = level_height;
        // On the smallest levels a glyph can shrink to nothing, and it is then left out.
        if (width > 0 && y1 > y0) relevel_rectangle(x0, width, y0, y1, level_width, rgba);
    };
    for (int i = '0'; i <= '9'; ++i) relevel_glyph(i);
    for (int i = 256; i < 384; ++i) relevel_glyph(i);
}

// Needs the mipmap chain to exist already. Starts at level 1, so the full-size glyphs keep their
// palette colours.
void enhance_digit_mip(font_record* record) {
    glBindTexture(GL_TEXTURE_2D, record->texture);
    for (int level = 1;; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || height <= 0) return;  // the chain ended early
        auto* rgba = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
        // Without memory the remaining levels stay as they were generated.
        if (!rgba) return;
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        relevel_digit_glyphs(record, level, width, height, rgba);
        // The 4 is the legacy internal format that asks for four components. Width and height are
        // those just read, so the chain keeps its shape.
        glTexImage2D(GL_TEXTURE_2D, level, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        std::free(rgba);
        if (width == 1 && height == 1) return;
    }
}

// Needs a current GL context. The blob is read during the call and no pointer into it is kept; the
// name is copied.
void load_font_from_memory(const unsigned char* blob, uint32_t length, const char* name) {
    auto* record = static_cast<font_record*>(std::calloc(1, sizeof(font_record)));
    record->name = copy_font_name(name);

    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    // If the query leaves max_size at 0 the limit is 0, and the check below reports, since a
    // texture is at least 1 high.
    uint32_t max_texture_side = max_size > 0 ? static_cast<uint32_t>(max_size) : 0;
    if (max_texture_side > largest_texture_side) max_texture_side = largest_texture_side;

    const glyph_layout layout = layout_glyphs(record, blob, length, max_texture_side);
    check_glyph_texture_fits(name, layout, max_texture_side);

    // Zeroed memory is required: fill_glyph_image skips transparent texels and the gaps between
    // glyphs.
    auto* rgba = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(layout.texture_width) * layout.texture_height, 4));
    fill_glyph_image(record, blob, layout, rgba);

    glGenTextures(1, &record->texture);
    glBindTexture(GL_TEXTURE_2D, record->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glyph_magnification_filter(1));
    // A negative bias makes sampling favour larger, sharper mipmap levels.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.5f);
    // A font whose glyphs fill the texture's height exactly would otherwise
    // blend each glyph's top row into its bottom edge when drawn enlarged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, static_cast<GLsizei>(layout.texture_width),
                 static_cast<GLsizei>(layout.texture_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Must follow the level 0 upload it is built from and precede enhance_digit_mip, whose changes
    // it would overwrite.
    generate_mipmaps(GL_TEXTURE_2D);
    std::free(rgba);
    enhance_digit_mip(record);

    // A loaded font is its own base, with neutral factors. The marker lets find_font pick it as a
    // source for derived fonts.
    record->params = font_params{record, 1.0f, 1.0f, 0.0f, 0.0f, loaded_font_marker};
    record->max_glyph_width = largest_glyph_width(record);
    read_texture_size(record);
    register_font(record);
    // The first font loaded becomes current unless one, such as the placeholder, already is.
    if (!current_font) make_font_current(record);
}

void load_embedded_fonts() {
    load_font_from_memory(font_blob_ncgibig, font_blob_ncgibig_size, "ncgibig");
    load_font_from_memory(font_blob_ncgismall, font_blob_ncgismall_size, "ncgismall");
    load_font_from_memory(font_blob_captionfont, font_blob_captionfont_size, "captionfont");
}
