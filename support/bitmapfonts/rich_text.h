// The rich-text element format shared by drawing, measuring and the markup
// converters: plain glyph bytes, 3-byte glyph references (2, high, low),
// 6-byte text commands (5, kind, 32-bit little-endian payload), new lines.
#pragma once
#include <cstdint>

constexpr uint8_t glyph_reference_byte = 2;
constexpr uint8_t text_command_byte = 5;
constexpr uint32_t command_colour = 0;  // payload 0x00RRGGBB
constexpr uint32_t command_pen_x = 1;   // payload signed pixels
constexpr uint32_t command_script = 2;  // payload scale (u16) then shift (s16)

enum class rich_kind : uint8_t { end, glyph, new_line, command };
struct rich_element {
    rich_kind kind;
    uint8_t length;    // bytes the element takes
    uint32_t value;    // glyph number, or command kind
    uint32_t payload;  // command payload
};
// The element at p in a buffer that ends at end. The terminator stands outside
// every element, so an element that would reach the buffer's last byte is cut
// off and reads as the end of the text, like a zero byte where an element
// starts; nothing at or past end is read.
rich_element next_element(const uint8_t* p, const uint8_t* end);

// Pixels the pen moves for a glyph of that width: scaled and emboldened width
// plus a tenth of the line height as letter spacing, rounded.
int glyph_advance(uint32_t glyph_width, float width_scale, double bold_factor, int line_height);
