// The markup converters: Greek letter names to glyph references, and "^"/"_"
// script markup to script commands. Both work in place within the caller's
// buffer and leave a conversion undone when its growth would not fit.
#include <cmath>
#include <cstring>

#include "bitmapfonts.h"
#include "font_registry.h"
#include "rich_text.h"

constexpr const char* greek_names[24] = {"alpha", "beta",    "gamma", "delta",  "epsilon", "zeta",
                                         "eta",   "theta",   "iota",  "kappa",  "lambda",  "mu",
                                         "nu",    "xi",      "omicron", "pi",   "rho",     "sigma",
                                         "tau",   "upsilon", "phi",   "chi",    "psi",     "omega"};
constexpr uint32_t greek_first_glyph = 256;
constexpr uint32_t greek_capital_offset = 24;
struct greek_variant {
    const char* name;
    uint32_t glyph;
};
constexpr greek_variant greek_variants[5] = {
    {"vardelta", 304}, {"varzeta", 305}, {"vartheta", 306}, {"varphi", 307}, {"varomega", 308}};

// Bytes of the text before its terminating zero, glyph references taken whole;
// -1 when the buffer holds no terminator outside the references, as when its
// last reference is cut off by the buffer's end. Nothing past capacity is read.
static long markup_length(const uint8_t* text, size_t capacity) {
    size_t p = 0;
    while (p < capacity && text[p] != 0) {
        const size_t element = text[p] == glyph_reference_byte ? 3 : 1;
        if (element >= capacity - p) return -1;
        p += element;
    }
    return p < capacity ? static_cast<long>(p) : -1;
}

static size_t name_match(const uint8_t* at, const char* name) {
    size_t n = 0;
    for (; name[n]; ++n)
        if (ascii_lower(at[n]) != static_cast<uint8_t>(name[n])) return 0;
    return n;
}

char* convert_greek_names(char* text, size_t capacity) {
    auto* t = reinterpret_cast<uint8_t*>(text);
    long length = markup_length(t, capacity);
    if (length < 0) return text;
    size_t p = 0;
    while (p < static_cast<size_t>(length)) {
        if (t[p] == glyph_reference_byte) {
            p += 3;
            continue;
        }
        size_t n = 0;
        uint32_t glyph = 0;
        for (uint32_t k = 0; k < 24 && !n; ++k)
            if ((n = name_match(t + p, greek_names[k])))
                glyph = greek_first_glyph + k + (t[p] < 'a' ? greek_capital_offset : 0);
        for (const greek_variant& v : greek_variants)
            if (!n && (n = name_match(t + p, v.name))) glyph = v.glyph;
        // Two-letter names grow the text by a byte; skip one that would not fit.
        if (!n || (n < 3 && static_cast<size_t>(length) + 2 > capacity)) {
            ++p;
            continue;
        }
        std::memmove(t + p + 3, t + p + n, static_cast<size_t>(length) + 1 - (p + n));
        length += 3 - static_cast<long>(n);
        t[p] = glyph_reference_byte;
        t[p + 1] = static_cast<uint8_t>(glyph >> 8);
        t[p + 2] = static_cast<uint8_t>(glyph);
        p += 3;
    }
    return text;
}

// The text being compiled: the whole buffer, so that growth inside a group
// moves everything behind it.
struct script_buffer {
    uint8_t* text;
    size_t capacity;
    size_t length;
};

static bool open_gap(script_buffer& b, size_t at, size_t bytes) {
    if (b.length + bytes + 1 > b.capacity) return false;
    std::memmove(b.text + at + bytes, b.text + at, b.length + 1 - at);
    b.length += bytes;
    return true;
}

static void write_script_command(uint8_t* at, int scale, int shift) {
    at[0] = text_command_byte;
    at[1] = command_script;
    at[2] = static_cast<uint8_t>(scale);
    at[3] = static_cast<uint8_t>(scale >> 8);
    at[4] = static_cast<uint8_t>(shift);
    at[5] = static_cast<uint8_t>(shift >> 8);
}

static bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
static bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// End of the operand that starts at q, or 0 when there is none (the marker
// ends the text, or a group is never closed).
static size_t operand_end(const uint8_t* t, size_t q, size_t end) {
    if (q >= end) return 0;
    const uint8_t c = t[q];
    size_t r = q;
    if (is_letter(c)) {
        while (r < end && is_letter(t[r])) ++r;
    } else if (is_digit(c)) {
        while (r < end && is_digit(t[r])) ++r;
    } else if (c == glyph_reference_byte) {
        while (r < end && t[r] == glyph_reference_byte) r += 3;
    } else if (c == '{') {
        int open = 0;
        for (; r < end; r += t[r] == glyph_reference_byte ? 3 : 1) {
            if (t[r] == '{') ++open;
            if (t[r] == '}' && --open == 0) return r + 1;
        }
        return 0;
    } else {
        r = q + 1;
    }
    return r;
}

// Compiles [begin, end) of the buffer at one script level; returns the growth.
static size_t compile_range(script_buffer& b, size_t begin, size_t end, int depth, int16_t shift, int16_t scale) {
    if (depth == 0) return 0;
    const int inner = static_cast<int>(std::trunc(scale * 1792.0 / (3.0 * scale + 1792.0) + 0.5));
    const float half = static_cast<float>(scale - inner) * 0.5f;
    const float up = 0.3f * static_cast<float>(scale) - half;
    const float down = -0.3f * static_cast<float>(scale) - half;
    const size_t start_end = end;
    size_t p = begin;
    while (p < end) {
        uint8_t* t = b.text;
        if (t[p] == glyph_reference_byte) {
            p += 3;
            continue;
        }
        if (t[p] != '^' && t[p] != '_') {
            ++p;
            continue;
        }
        const bool raise = t[p] == '^';
        const size_t r = operand_end(t, p + 1, end);
        const int marker_shift = static_cast<int>(static_cast<float>(shift) + (raise ? up : down));
        if (r == 0) {
            ++p;
            continue;
        }
        if (t[p + 1] == '{') {
            // "^{" becomes the command, "}" the restoring command: 9 bytes more.
            if (b.length + 9 + 1 > b.capacity) {
                ++p;
                continue;
            }
            const size_t close = r - 1;
            open_gap(b, close, 5);
            write_script_command(b.text + close, scale, shift);
            open_gap(b, p, 4);
            write_script_command(b.text + p, inner, marker_shift);
            const auto content_shift = static_cast<int16_t>(shift + static_cast<int>(raise ? up : down));
            const size_t growth =
                compile_range(b, p + 6, close + 4, depth - 1, content_shift, static_cast<int16_t>(inner));
            end += 9 + growth;
            p = close + 4 + growth + 6;
        } else {
            if (b.length + 11 + 1 > b.capacity) {
                ++p;
                continue;
            }
            open_gap(b, r, 6);
            write_script_command(b.text + r, scale, shift);
            open_gap(b, p, 5);
            write_script_command(b.text + p, inner, marker_shift);
            end += 11;
            p = r + 11;
        }
    }
    return end - start_end;
}

void compile_scripts(char* text, size_t capacity, int depth, int16_t shift, int16_t scale) {
    auto* t = reinterpret_cast<uint8_t*>(text);
    const long length = markup_length(t, capacity);
    if (length < 0) return;
    script_buffer b{t, capacity, static_cast<size_t>(length)};
    compile_range(b, 0, b.length, depth, shift, scale);
}
