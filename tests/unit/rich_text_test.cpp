// Rich text without GL: the Greek-name and script converters byte for byte,
// their capacity limits and malformed markup, and measure_text over glyphs,
// references, commands and new lines with fonts built in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_fonts.h"
#include "support/bitmapfonts/rich_text.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes text_bytes(const std::string& s) { return bytes(s.begin(), s.end()); }
bytes ref(int glyph) { return {2, static_cast<uint8_t>(glyph >> 8), static_cast<uint8_t>(glyph)}; }
bytes script(int scale, int shift) {
    return {5, 2, static_cast<uint8_t>(scale), static_cast<uint8_t>(scale >> 8), static_cast<uint8_t>(shift),
            static_cast<uint8_t>(shift >> 8)};
}
bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The bytes before the terminator, walked element by element as drawing does.
bytes content(const std::vector<char>& buffer) {
    const auto* start = reinterpret_cast<const uint8_t*>(buffer.data());
    const uint8_t* end = start + buffer.size();
    const uint8_t* p = start;
    for (rich_element e = next_element(p, end); e.kind != rich_kind::end; e = next_element(p, end)) p += e.length;
    return bytes(start, p);
}

std::vector<char> buffer_of(const bytes& text, size_t capacity) {
    std::vector<char> buffer(capacity, 0x7F);
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = 0;
    return buffer;
}

bytes greek(const std::string& text, size_t capacity = 64) {
    std::vector<char> buffer = buffer_of(text_bytes(text), capacity);
    EXPECT_EQ(convert_greek_names(buffer.data(), capacity), buffer.data());
    return content(buffer);
}

bytes scripts(const bytes& text, size_t capacity = 96, int depth = -1) {
    std::vector<char> buffer = buffer_of(text, capacity);
    compile_scripts(buffer.data(), capacity, depth, 0, 256);
    return content(buffer);
}

TEST(GreekNames, BecomeGlyphReferences) {
    const struct {
        const char* text;
        bytes out;
    } cases[] = {
        {"alpha", ref(256)},
        {"delta", ref(259)},
        {"Delta", ref(283)},
        {"Alpha", ref(280)},
        {"omega", ref(279)},
        {"pi", ref(271)},
        {"epsilon", ref(260)},
        {"EPSILON", ref(284)},
        {"varphi", ref(307)},
        {"VarOmega", ref(308)},
        {"numbers", cat({ref(268), text_bytes("mbers")})},
        {"2 pi r", cat({text_bytes("2 "), ref(271), text_bytes(" r")})},
        {"alphabeta", cat({ref(256), ref(257)})},
        {"sigma_x", cat({ref(273), text_bytes("_x")})},
        {"Luminosity", text_bytes("Luminosity")},
        {"", bytes{}},
    };
    for (const auto& c : cases) EXPECT_EQ(greek(c.text), c.out) << c.text;
}

TEST(GreekNames, StopAtTheBuffersEnd) {
    // "pi" needs one byte more than it takes; "epsilon" always fits.
    EXPECT_EQ(greek("pi", 3), text_bytes("pi"));
    EXPECT_EQ(greek("pi", 4), ref(271));
    EXPECT_EQ(greek("epsilon", 8), ref(260));
    EXPECT_EQ(greek("mu nu", 7), cat({ref(267), text_bytes(" nu")}));
    // A buffer with no terminator is left alone, and so is one whose last
    // reference is cut off by the buffer's end (its zero is the terminator).
    // The buffers are exactly as long as their bytes, so a read past them is
    // an over-read the sanitizer build reports.
    const bytes unterminated[] = {text_bytes("alpha"), cat({text_bytes("pi"), {2, 1, 0}}),
                                  cat({text_bytes("pi"), {2, 0}}), cat({text_bytes("x^{"), {2, 0}})};
    for (const bytes& b : unterminated) {
        std::vector<char> exact(b.begin(), b.end());
        convert_greek_names(exact.data(), exact.size());
        compile_scripts(exact.data(), exact.size(), -1, 0, 256);
        EXPECT_EQ(bytes(exact.begin(), exact.end()), b);
    }
}

TEST(ScriptMarkup, CompilesToScriptCommands) {
    const bytes restore = script(256, 0);
    const struct {
        const char* what;
        bytes in, out;
    } cases[] = {
        {"10^{23}", text_bytes("10^{23}"), cat({text_bytes("10"), script(179, 38), text_bytes("23"), restore})},
        {"x_1", text_bytes("x_1"), cat({text_bytes("x"), script(179, -115), text_bytes("1"), restore})},
        {"x^2y raises only 2", text_bytes("x^2y"), cat({text_bytes("x"), script(179, 38), text_bytes("2"), restore, text_bytes("y")})},
        {"x^abc d raises abc", text_bytes("x^abc d"),
         cat({text_bytes("x"), script(179, 38), text_bytes("abc"), restore, text_bytes(" d")})},
        {"x^{a^{b}}", text_bytes("x^{a^{b}}"),
         cat({text_bytes("x"), script(179, 38), text_bytes("a"), script(138, 71), text_bytes("b"), script(179, 38), restore})},
        {"x_{a_{b}}", text_bytes("x_{a_{b}}"),
         cat({text_bytes("x"), script(179, -115), text_bytes("a"), script(138, -189), text_bytes("b"), script(179, -115), restore})},
        {"a run of references", cat({text_bytes("x^"), ref(256), ref(257), text_bytes("z")}),
         cat({text_bytes("x"), script(179, 38), ref(256), ref(257), restore, text_bytes("z")})},
        {"a reference with a zero byte inside a group", cat({text_bytes("e^{-"), ref(256), text_bytes("}")}),
         cat({text_bytes("e"), script(179, 38), text_bytes("-"), ref(256), restore})},
        {"braces inside a group", text_bytes("x^{{a}b}c"),
         cat({text_bytes("x"), script(179, 38), text_bytes("{a}b"), restore, text_bytes("c")})},
        {"another byte is its own operand", text_bytes("x^+1"), cat({text_bytes("x"), script(179, 38), text_bytes("+"), restore, text_bytes("1")})},
        {"two scripts", text_bytes("a^2_3"),
         cat({text_bytes("a"), script(179, 38), text_bytes("2"), restore, script(179, -115), text_bytes("3"), restore})},
        // Nothing to raise: left as written.
        {"a trailing marker", text_bytes("x^"), text_bytes("x^")},
        {"a marker before the group's end", text_bytes("x^{a^}"), cat({text_bytes("x"), script(179, 38), text_bytes("a^"), restore})},
        {"an unclosed group", text_bytes("x^{ab_1"), cat({text_bytes("x^{ab"), script(179, -115), text_bytes("1"), restore})},
    };
    for (const auto& c : cases) EXPECT_EQ(scripts(c.in), c.out) << c.what;
}

TEST(ScriptMarkup, DepthAndCapacityLimits) {
    const bytes restore = script(256, 0);
    EXPECT_EQ(scripts(text_bytes("x^2"), 96, 0), text_bytes("x^2"));
    // Depth 1 compiles the outer group only.
    EXPECT_EQ(scripts(text_bytes("x^{a^{b}}"), 96, 1),
              cat({text_bytes("x"), script(179, 38), text_bytes("a^{b}"), restore}));
    // "x^2" grows by 11 to 14 bytes: it needs a 15-byte buffer.
    EXPECT_EQ(scripts(text_bytes("x^2"), 14), text_bytes("x^2"));
    EXPECT_EQ(scripts(text_bytes("x^2"), 15), cat({text_bytes("x"), script(179, 38), text_bytes("2"), restore}));
    // A group grows by 9 per level; with room for one level the inner one stays as written.
    EXPECT_EQ(scripts(text_bytes("x^{a^{b}}"), 19),
              cat({text_bytes("x"), script(179, 38), text_bytes("a^{b}"), restore}));
    EXPECT_EQ(scripts(text_bytes("x^{a^{b}}"), 28).size(), 27u);
}

TEST(ScriptMarkup, ConvertersTogether) {
    std::vector<char> buffer(128, 0);
    const std::string text = "Luminosity: 1.5 x 10^{31} and sigma_x";
    std::copy(text.begin(), text.end(), buffer.begin());
    convert_greek_names(buffer.data(), buffer.size());
    compile_scripts(buffer.data(), buffer.size(), -1, 0, 256);
    EXPECT_EQ(content(buffer), cat({text_bytes("Luminosity: 1.5 x 10"), script(179, 38), text_bytes("31"), script(256, 0),
                                    text_bytes(" and "), ref(273), script(179, -115), text_bytes("x"), script(256, 0)}));
}

// ---- measuring ---------------------------------------------------------------

class MeasureText : public ::testing::Test {
protected:
    font_record* caption = nullptr;
    void SetUp() override {
        reset_fonts();
        add_fake_font("ncgibig", 8, 5);
        caption = add_fake_font("captionfont", 20, 10);
        caption->glyph_width['R'] = 11;
        caption->glyph_width['e'] = 10;
        caption->glyph_width['s'] = 9;
        caption->glyph_width['t'] = 6;
        select_font("captionfont");
    }
    // Measured in a heap buffer exactly as long as the text and its terminator.
    static float measure(const bytes& text) {
        std::vector<char> z(text.begin(), text.end());
        z.push_back(0);
        return measure_text({z.data(), z.size()});
    }
};

TEST_F(MeasureText, SumsTheAdvances) {
    ASSERT_EQ(current_line_height, 20);
    // Each glyph advances its width plus a tenth of the line height, rounded: w + 2.
    EXPECT_EQ(measure_text("Reset"), 13.0f + 12 + 11 + 12 + 8);
    EXPECT_EQ(measure_text(" "), 12.0f);
    EXPECT_EQ(measure_text(""), 0.0f);
    EXPECT_EQ(measure_text({nullptr, 0}), measure_text("NULL?"));
    // A new line adds nothing and does not start again.
    EXPECT_EQ(measure_text("Re\nst"), measure_text("Rest"));
    select_font(":scale=2");
    EXPECT_EQ(current_line_height, 40);
    EXPECT_EQ(measure_text("R"), 26.0f);  // trunc(11 x 2 + 4.0 + 0.5)
    select_font("captionfont:boldness=0.5");
    EXPECT_EQ(measure_text("e"), 17.0f);  // trunc(10 x 1.5 + 2 + 0.5)
}

TEST_F(MeasureText, StepsOverReferencesAndCommands) {
    // alpha has no glyph: it advances by the letter spacing alone, and the
    // zero byte inside its reference does not end the text.
    EXPECT_EQ(measure(cat({ref(256), text_bytes("e")})), 2.0f + 12);
    // References past the glyph tables draw and advance nothing.
    EXPECT_EQ(measure(cat({ref(512), ref(65535), text_bytes("e")})), 12.0f);
    // A reference to glyph 10 is a new line.
    EXPECT_EQ(measure(cat({text_bytes("e"), ref(10), text_bytes("e")})), 24.0f);
    // Pen x sets the width; colour and unknown commands change nothing.
    const bytes pen = {5, 1, 100, 0, 0, 0};
    const bytes colour = {5, 0, 0, 0, 0xFF, 0};
    const bytes unknown = {5, 9, 0, 0, 0, 0};
    EXPECT_EQ(measure(cat({text_bytes("ee"), pen, text_bytes("e")})), 112.0f);
    EXPECT_EQ(measure(cat({colour, text_bytes("e"), unknown, text_bytes("e")})), 24.0f);
    // A half-size script halves the glyph width; the spacing stays the starting font's.
    EXPECT_EQ(measure(cat({text_bytes("e"), script(128, 0), text_bytes("e")})), 12.0f + 7);
    EXPECT_EQ(measure(cat({text_bytes("e"), script(128, 0), text_bytes("e"), script(256, 0), text_bytes("e")})), 12.0f + 7 + 12);
}

TEST_F(MeasureText, StopsAtTheTerminatorOfATextCutShort) {
    // A last element cut off by the terminator is not an element: the text
    // ends before it, and nothing past the terminator is read (the sanitizer
    // build sees any byte read past these exact-size buffers).
    const struct {
        const char* what;
        bytes text;  // the terminator follows
        float width;
    } cases[] = {
        {"a command byte last", text_bytes("e\x05"), 12},
        {"a reference byte last", text_bytes("e\x02"), 12},
        {"a reference missing its last byte", cat({text_bytes("e"), {2, 1}}), 12},
        {"a command missing its last byte", cat({text_bytes("e"), {5, 1, 100, 0, 0}}), 12},
        {"a restoring script command missing its last byte", cat({text_bytes("e"), {5, 2, 0, 1, 0}}), 12},
        {"a whole reference before the terminator", cat({text_bytes("e"), ref(256)}), 14},
        {"a whole pen command before the terminator", cat({text_bytes("e"), {5, 1, 100, 0, 0, 0}}), 100},
    };
    for (const auto& c : cases) EXPECT_EQ(measure(c.text), c.width) << c.what;
    // Without a terminator the buffer's end stops the walk.
    const char unterminated[2] = {'e', 'e'};
    EXPECT_EQ(measure_text({unterminated, sizeof unterminated}), 12.0f);
}

}  // namespace
