// Text rendering as the views see it: the embedded fonts, font selection by
// specification, and rich text (glyph references, colour, pen and script
// commands) measured and drawn as textured quads in the pixel projection.
// Font records, the registry and specification matching are in font_registry.h;
// the rich-text element format is in rich_text.h.
#pragma once
#include <cstddef>
#include <cstdint>

// The three embedded font blobs, byte for byte.
extern const unsigned char font_blob_ncgibig[];
extern const unsigned font_blob_ncgibig_size;
extern const unsigned char font_blob_ncgismall[];
extern const unsigned font_blob_ncgismall_size;
extern const unsigned char font_blob_captionfont[];
extern const unsigned font_blob_captionfont_size;

void load_font_from_memory(const unsigned char* blob, uint32_t length, const char* name);
// The three embedded fonts, each under its own name. Needs a GL context.
void load_embedded_fonts();

extern int current_line_height;
void select_font(const char* spec);
void select_default_font();

// A rich text and the size of the buffer that holds it. Element bytes may be
// zero, so a zero byte alone cannot say where a text whose last element is cut
// off ends: drawing and measuring also stop at the end of the buffer. Arrays
// (string literals, the views' text buffers) bring their size with them.
struct rich_text {
    const char* bytes;  // null draws and measures as "NULL?"
    size_t size;
    template <size_t N>
    constexpr rich_text(const char (&buffer)[N]) : bytes(buffer), size(N) {}
    constexpr rich_text(const char* buffer, size_t buffer_size) : bytes(buffer), size(buffer_size) {}
};

void begin_text();
float draw_text(float x, float y, rich_text text, int colour);
void end_text();
float draw_text_at(float x, float y, rich_text text, int colour);
float measure_text(rich_text text);

// A font as a value: what a specification selects, found (or derived) without
// making it current, and its line height. Layout measures with it, so that
// measuring never changes the font a view is drawing with.
struct font_record;
struct text_font {
    const font_record* record;
    int line_height;
};
text_font find_text_font(const char* spec);
float measure_text(const text_font& font, rich_text text);

// In-place converters; capacity is the size of the buffer holding text.
char* convert_greek_names(char* text, size_t capacity);
void compile_scripts(char* text, size_t capacity, int depth, int16_t shift, int16_t scale);
