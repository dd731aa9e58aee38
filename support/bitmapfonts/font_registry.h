// Font records and the font registry: what a loaded or derived font holds, the
// current-font state, the loader's pure layout steps, font specifications and
// the matching of a specification to a registered record.
#pragma once
#include <cstdint>

#include "support/report/growable_array.h"

constexpr int glyph_slots = 512;
constexpr int32_t loaded_font_marker = 512;  // origin_marker of a record made by the loader

struct font_record;

// The variant key of a font: which loaded font, and how it is scaled and slanted.
struct font_params {
    font_record* base;
    float width_factor;
    float height_factor;
    float skew;
    float boldness;
    int32_t origin_marker;
};

struct font_record {
    uint32_t texture;  // shared with every record derived from the same loaded font
    uint32_t glyph_x[glyph_slots];
    uint32_t glyph_y[glyph_slots];
    uint32_t glyph_width[glyph_slots];
    uint32_t texture_width;
    uint32_t texture_height;
    uint32_t max_glyph_width;
    uint32_t line_height;
    char* name;  // owned
    font_params params;
};

// Pointers to font_record, loaded fonts first, then derived ones; never shrinks.
extern growable_array font_registry;
extern bool font_registry_created;
extern font_record* current_font;
extern font_params current_font_params;

// Letter case folding for font names, option keys and Greek names: A to Z only.
inline uint8_t ascii_lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// ---- the registry (font_registry.cpp) --------------------------------------
inline font_record* registered_font(uint32_t i) { return *array_at<font_record*>(&font_registry, i); }
void register_font(font_record* record);
// A record's own copy of a name, from the standard allocator.
char* copy_font_name(const char* name);
void make_font_current(font_record* record);

// ---- loading (font_loader.cpp) --------------------------------------------
struct glyph_layout {
    uint32_t entries;         // glyph entries found in the blob, at most glyph_slots
    uint32_t gap;             // between glyphs and between rows
    uint32_t required_width;  // before rounding to a power of two
    uint32_t required_height;
    uint32_t texture_width;   // powers of two
    uint32_t texture_height;
};

uint32_t round_up_to_power_of_two(uint32_t n);
// Scans the blob and places every glyph slot of record in the glyph texture:
// fills glyph_x, glyph_y, glyph_width and line_height. An entry whose header or
// pixels would run past the blob's end is not counted.
glyph_layout layout_glyphs(font_record* record, const uint8_t* blob, uint32_t length, uint32_t max_texture_side);
// Ends the process with the bitmapfonts report when the texture is too tall.
void check_glyph_texture_fits(const char* name, const glyph_layout& layout, uint32_t max_texture_side);
// Writes the glyph pixels of the blob into a zeroed RGBA image of the layout's
// texture size: index 255 is transparent, any other index its palette colour.
void fill_glyph_image(const font_record* record, const uint8_t* blob, const glyph_layout& layout, uint8_t* rgba);
uint32_t largest_glyph_width(const font_record* record);
// Sets texture_width and texture_height from level 0 of the record's texture
// as GL reports it; a record without a texture keeps what it has.
void read_texture_size(font_record* record);
// Re-levels the digit glyphs (and slots 256 to 383) on one mipmap level held
// as RGBA in rgba, level_width x level_height.
void relevel_digit_glyphs(const font_record* record, int level, int level_width, int level_height, uint8_t* rgba);
void enhance_digit_mip(font_record* record);

// ---- specifications (font_spec.cpp) ---------------------------------------
// Makes a placeholder font current when nothing is registered yet: a record
// named name with no glyphs and no texture, so text calls have a font to use.
void ensure_current_font(const char* name);
font_params parse_font_spec(const char* spec);
bool same_font_params(const font_params& a, const font_params& b);
// 1 for an exact match, -1000 for another base, lower the further apart.
float font_match_score(const font_params& key, const font_record* record);
font_record* find_font(const font_params& key);
font_record* derive_font(const font_record* source);
void select_font_params(const font_params& key);
