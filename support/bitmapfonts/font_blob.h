// The font blob's entry format, written by the font tools and read by the
// loader: glyph entries one after another, glyph 0 first, with no header and
// no count. An entry is its width and its height in texels, a byte each, then
// width x height palette indices, row by row from the top, each row left to
// right; index 255 is a transparent texel.
#pragma once
#include <cstdint>
#include <vector>

constexpr uint32_t glyph_entry_header_size = 2;
constexpr uint32_t largest_glyph_side = 255;
constexpr uint8_t transparent_index = 255;

struct glyph_entry {
    uint32_t width;
    uint32_t height;
    const uint8_t* pixels;
};

// The entry that starts at offset; the caller has checked that it fits.
inline glyph_entry glyph_entry_at(const uint8_t* blob, uint32_t offset) {
    return glyph_entry{blob[offset], blob[offset + 1], blob + offset + glyph_entry_header_size};
}

// Where the entry that starts at offset ends, which is where the next begins.
inline uint32_t glyph_entry_end(const uint8_t* blob, uint32_t offset) {
    return offset + glyph_entry_header_size + static_cast<uint32_t>(blob[offset]) * blob[offset + 1];
}

// Entry sizes come from the blob itself, so every read is checked against its
// end: true when the entry at offset has its header and all its pixels there.
inline bool glyph_entry_fits(const uint8_t* blob, uint32_t length, uint32_t offset) {
    if (offset > length || length - offset < glyph_entry_header_size) return false;
    const uint32_t pixels = static_cast<uint32_t>(blob[offset]) * blob[offset + 1];
    return length - offset - glyph_entry_header_size >= pixels;
}

// Appends one entry; pixels holds width x height indices. The tools check
// that neither side passes largest_glyph_side before they call it.
inline void append_glyph_entry(std::vector<unsigned char>& blob, uint32_t width, uint32_t height,
                               const std::vector<unsigned char>& pixels) {
    blob.push_back(static_cast<unsigned char>(width));
    blob.push_back(static_cast<unsigned char>(height));
    blob.insert(blob.end(), pixels.begin(), pixels.end());
}
