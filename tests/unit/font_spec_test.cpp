// Font specifications and the registry search, on fonts built in memory:
// parsing names and options into keys, the match score, deriving and naming
// variants once and finding them again, and font selection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fake_fonts.h"

namespace {

// Runs the path a font name takes: the text is parsed into a key, the key is scored against the
// registered records, and the best one is selected or a variant is derived from a loaded font.
// Each fixture test starts from an emptied registry holding three fonts at indices 0 to 2, so the
// first variant it derives lands at index 3. The registry and the current font, its key and its
// line height are globals, so the order of selections within a test matters.
class FontSpec : public ::testing::Test {
protected:
    font_record* big = nullptr;
    font_record* small = nullptr;
    font_record* caption = nullptr;
    void SetUp() override {
        reset_fonts();
        big = add_fake_font("ncgibig", 8, 8);
        small = add_fake_font("ncgismall", 5, 5);
        caption = add_fake_font("captionfont", 20, 20);
    }
    static std::string name_of(uint32_t i) { return registered_font(i)->name; }
};

struct parse_case {
    const char* current;  // selected first, or null for ncgibig
    const char* spec;
    int base;             // 0 big, 1 small, 2 caption
    float width_factor, height_factor, skew, boldness;
    // 512 where the spec names a registered font, 0 where the key starts from the current font or
    // normal has reset it.
    int32_t origin_marker;
};

TEST_F(FontSpec, ParsesNamesAndOptions) {
    const float tan30 = static_cast<float>(std::tan(30 * 0.017453292519943295));
    // Repeated styles accumulate: bold twice gives width 1.1 x 1.1 = 1.21 and boldness 0.05 + 0.05
    // = 0.1, while angle replaces the skew that italic set. Pixel values are divided by the font's
    // own size, so height=10px on the 5-pixel font gives 2 and skew=10px on the 20-pixel font
    // gives 0.5.
    const parse_case cases[] = {
        {nullptr, "ncgismall", 1, 1, 1, 0, 0, 512},
        {nullptr, "NCGISMALL", 1, 1, 1, 0, 0, 512},
        {nullptr, "ncgismall:height=10px", 1, 1, 2, 0, 0, 512},
        {nullptr, "ncgismall:width=50%", 1, 0.5f, 1, 0, 0, 512},
        {nullptr, "ncgibig:angle=30\xB0", 0, 1, 1, tan30, 0, 512},
        {nullptr, "ncgibig:italic:italic", 0, 1, 1, 0.8f, 0, 512},
        {nullptr, "ncgibig::scale=2:", 0, 2, 2, 0, 0, 512},
        {nullptr, "captionfont:bold:bold", 2, 1.21f, 1, 0, 0.1f, 512},
        {nullptr, "captionfont:SCALE=2:nosuchoption=3", 2, 2, 2, 0, 0, 512},
        {nullptr, "captionfont:size=150%", 2, 1.5f, 1.5f, 0, 0, 512},
        {nullptr, "captionfont:size=30px", 2, 1.5f, 1.5f, 0, 0, 512},
        {nullptr, "captionfont:width=2:height=0.5", 2, 2, 0.5f, 0, 0, 512},
        {nullptr, "captionfont:big:small", 2, 1, 1, 0, 0, 512},
        {nullptr, "captionfont:demibold", 2, 1, 1, 0, 0.03f, 512},
        {nullptr, "captionfont:black", 2, 1.2f, 1, 0, 0.08f, 512},
        {nullptr, "captionfont:boldness=2px", 2, 1, 1, 0, 0.1f, 512},
        {nullptr, "captionfont:boldness=10%", 2, 1, 1, 0, 0.1f, 512},
        {nullptr, "captionfont:skew=10px", 2, 1, 1, 0.5f, 0, 512},
        {nullptr, "captionfont:italic:skew=0.1", 2, 1, 1, 0.5f, 0, 512},
        {nullptr, "captionfont:italic:angle=0\xB0", 2, 1, 1, 0, 0, 512},
        {nullptr, "captionfont:bold:normal", 2, 1, 1, 0, 0, 0},
        {nullptr, "captionfont:scale=abc", 2, 0, 0, 0, 0, 512},
        // A size option without a value is ignored.
        {nullptr, "captionfont:scale:width:skew", 2, 1, 1, 0, 0, 512},
        // No name, or an unknown one: the current font's loaded font at default factors.
        {"captionfont", ":scale=2", 2, 2, 2, 0, 0, 0},
        {"captionfont:scale=2", "nosuchfont:small", 2, 0.6666667f, 0.6666667f, 0, 0, 0},
        {"ncgismall:bold", "", 1, 1, 1, 0, 0, 0},
    };
    font_record* bases[] = {big, small, caption};
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.spec);
        // Has to come before the parse, which reads the current font when the spec has no known
        // name. Only the loaded font carries over: with captionfont:scale=2 current, small still
        // gives 2/3 and not 4/3.
        select_font(c.current ? c.current : "ncgibig");
        font_params key = parse_font_spec(c.spec);
        EXPECT_EQ(key.base, bases[c.base]);
        EXPECT_FLOAT_EQ(key.width_factor, c.width_factor);
        EXPECT_FLOAT_EQ(key.height_factor, c.height_factor);
        EXPECT_NEAR(key.skew, c.skew, 1e-6);
        EXPECT_NEAR(key.boldness, c.boldness, 1e-6);
        EXPECT_EQ(key.origin_marker, c.origin_marker);
    }
}

TEST_F(FontSpec, MatchScores) {
    font_params key = caption->params;
    EXPECT_FLOAT_EQ(font_match_score(key, caption), 1.0f);
    EXPECT_FLOAT_EQ(font_match_score(key, big), -1000.0f);
    // 2 % larger at W = H = 20: ln(1.02) / ln(1.05) = 0.406 per axis beats 2 x 0.4 px.
    key.width_factor = key.height_factor = 1.02f;
    // The smaller penalty counts, and the equal step terms of the two axes are not added: 1 -
    // 0.406 = 0.594.
    EXPECT_NEAR(font_match_score(key, caption), 0.594, 0.001);
    // Twice the size: the pixel term is 40, the step term 14.2 per axis.
    key.width_factor = key.height_factor = 2.0f;
    EXPECT_NEAR(font_match_score(key, caption), 1.0 - std::log(2.0) / std::log(1.05), 0.001);
    key = caption->params;
    key.boldness = 0.03f;
    // This much boldness costs 1.5, which is enough for select_font to derive a variant instead of
    // reusing the record, as CloseKeysReuseAndFarKeysDerive shows.
    EXPECT_NEAR(font_match_score(key, caption), -0.5, 1e-5);
    key = caption->params;
    key.skew = 0.01f;
    EXPECT_NEAR(font_match_score(key, caption), 0.8, 1e-5);
}

TEST_F(FontSpec, VariantsAreDerivedOnceAndFoundAgain) {
    select_font("captionfont");
    select_font(":scale=2");
    ASSERT_EQ(font_registry.count, 4u);
    EXPECT_EQ(name_of(3), "captionfont:width=2:height=2");
    font_record* scaled = current_font;
    EXPECT_EQ(scaled, registered_font(3));
    EXPECT_EQ(scaled->params.origin_marker, 0);
    EXPECT_EQ(scaled->params.base, caption);
    EXPECT_EQ(scaled->texture, caption->texture);
    // The variant keeps the glyph width as loaded, 20 and not 40; the factor shows up in the line
    // height, 20 x 2 = 40.
    EXPECT_EQ(scaled->max_glyph_width, 20u);
    EXPECT_EQ(current_line_height, 40);

    select_font("captionfont");
    EXPECT_EQ(current_line_height, 20);
    select_font(":scale=2");
    EXPECT_EQ(current_font, scaled);
    EXPECT_EQ(font_registry.count, 4u);

    // Width is named before boldness whatever the order of the options.
    select_font("captionfont:bold");
    EXPECT_EQ(name_of(4), "captionfont:width=1.1:boldness=0.05");
    select_font("ncgibig:italic");
    EXPECT_EQ(name_of(5), "ncgibig:skew=0.4");
    EXPECT_EQ(current_line_height, 8);
    EXPECT_EQ(font_registry.count, 6u);
}

TEST_F(FontSpec, CloseKeysReuseAndFarKeysDerive) {
    // Scores 0.594 against captionfont, as in MatchScores, and that is near enough to reuse its
    // record.
    select_font("captionfont:scale=1.02");
    EXPECT_EQ(current_font, caption);
    EXPECT_EQ(font_registry.count, 3u);
    // The requested key is remembered, not the record's.
    EXPECT_FLOAT_EQ(current_font_params.width_factor, 1.02f);

    select_font("captionfont:demibold");
    EXPECT_EQ(font_registry.count, 4u);
    EXPECT_EQ(name_of(3), "captionfont:boldness=0.03");
    EXPECT_EQ(current_font, registered_font(3));
}

TEST_F(FontSpec, EqualScoresGoToTheNewestRecord) {
    font_record* first = derive_font(caption);
    font_record* second = derive_font(caption);
    first->params.origin_marker = second->params.origin_marker = 0;
    font_params key = caption->params;
    // A change of 1 % costs ln(1.01) / ln(1.05) = 0.204 with each of the three records, leaving
    // 0.796; only their place in the registry can then decide.
    key.width_factor = 1.01f;  // caption and both copies score the same
    EXPECT_EQ(find_font(key), second);
}

TEST_F(FontSpec, SelectingTheCurrentNameDoesNothing) {
    ASSERT_EQ(current_font, big);
    current_font_params.skew = 0.25f;  // a marker that any real selection would overwrite
    select_font("NCGIBIG");
    EXPECT_EQ(current_font_params.skew, 0.25f);
    select_default_font();
    EXPECT_EQ(current_font_params.skew, 0.25f);
    // A different name is a real selection: it replaces the current key, marker included, so the
    // skew is 0 by the end.
    select_font("ncgismall");
    EXPECT_EQ(current_font, small);
    EXPECT_EQ(current_line_height, 5);
    select_default_font();
    EXPECT_EQ(current_font, big);
    EXPECT_EQ(current_font_params.skew, 0.0f);
}

TEST(FontSpecWithoutFonts, APlaceholderKeepsAFontCurrent) {
    reset_fonts();
    select_font("ncgibig:scale=2");
    ASSERT_NE(current_font, nullptr);
    EXPECT_STREQ(registered_font(0)->name, "ncgibig:scale=2");
    EXPECT_EQ(current_line_height, 2);
    EXPECT_EQ(measure_text("abc"), 0.0f);
    reset_fonts();
    // No font was selected since the reset, so measuring has to cope with an empty registry by
    // itself.
    EXPECT_EQ(measure_text("abc"), 0.0f);
    EXPECT_NE(current_font, nullptr);
}

}  // namespace
