// The readouts' texts and choices without a GL context: the beam-loss,
// luminosity, speed and component lines, the luminosity colours by power of
// ten, and the Reset button's hit area.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "app/lattice.h"
#include "app/views/readouts.h"

namespace {

TEST(ReadoutText, BeamLossShowsTwoDecimalsOfTheLostShare) {
    struct {
        int count;
        const char* text;
    } cases[] = {
        {9876, "BEAM LOSS: 1.24%"},
        {9999, "BEAM LOSS: 0.01%"},
        {5000, "BEAM LOSS: 50.00%"},
        {0, "BEAM LOSS: 100.00%"},  // FODO mode switched off empties the beam
    };
    char out[readout_text_size];
    for (const auto& c : cases) {
        format_loss_text(out, c.count);
        EXPECT_STREQ(out, c.text) << c.count;
    }
}

TEST(ReadoutText, FiguresShowMantissaAndPowerOfTenInScriptMarkup) {
    struct {
        const char* label;
        double value;
        const char* text;
    } cases[] = {
        {"Luminosity", 1e31, "Luminosity: 1.0 x 10^{31}"},
        {"Luminosity", 7.2e30, "Luminosity: 7.2 x 10^{30}"},
        {"Luminosity", 1.5e33, "Luminosity: 1.5 x 10^{33}"},
        // Rounds up in print but keeps its power of ten.
        {"Luminosity", 9.96e31, "Luminosity: 10.0 x 10^{31}"},
        {"Luminosity", 3e43, "Luminosity: 3.0 x 10^{43}"},
        // An empty beam's frame: no luminosity, shown as 0 with power 0.
        {"Luminosity", 0, "Luminosity: 0.0 x 10^{0}"},
        // The peak after a new beam.
        {"Peak", 1e-6, "Peak: 1.0 x 10^{-6}"},
    };
    char out[readout_text_size];
    for (const auto& c : cases) {
        format_figure_text(out, c.label, c.value);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

TEST(ReadoutText, SpeedLineHoldsAnySpeedWhole) {
    char out[readout_text_size];
    format_speed_text(out, 1.0);
    EXPECT_STREQ(out, "Simulation speed 1.00 m/s");

    // The plus key doubles without limit: a thousand presses, then the
    // largest double, then overflow.
    double doubled = std::ldexp(1.0, 1000);
    for (double speed : {doubled, DBL_MAX}) {
        std::memset(out, 'x', sizeof out);
        format_speed_text(out, speed);
        std::string text = out;
        ASSERT_LT(text.size(), readout_text_size);
        EXPECT_EQ(text.rfind("Simulation speed ", 0), 0u) << text;
        // The whole number is there: digits up to ".00 m/s", nothing cut.
        EXPECT_EQ(text.substr(text.size() - 7), ".00 m/s") << text;
        EXPECT_GT(text.size(), 300u);
    }
    format_speed_text(out, std::numeric_limits<double>::infinity());
    EXPECT_STREQ(out, "Simulation speed inf m/s");
}

TEST(ReadoutText, ComponentLineNamesTheElement) {
    read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
    char out[readout_text_size];
    format_component_text(out, 3);
    EXPECT_STREQ(out, "Component #3 D1");
    format_component_text(out, 47);
    EXPECT_STREQ(out, "Component #47 BQF2:HBF4D");
    // No element: no name, and nothing read outside the table.
    format_component_text(out, -1);
    EXPECT_STREQ(out, "Component #-1 ");
    format_component_text(out, lattice_count);
    EXPECT_STREQ(out, "Component #48 ");
}

TEST(ReadoutText, ComponentNameCannotCarryRichTextElements) {
    // Bytes 2 and 5 would start a glyph reference or a six-byte command that
    // runs past the name's end.
    const char text[] = "A\x05Z .5 0 0\nB\x02Q .5 0 0\n";
    read_lattice_text(text, sizeof text - 1);
    ASSERT_EQ(lattice_count, 2);
    char out[readout_text_size];
    format_component_text(out, 0);
    EXPECT_STREQ(out, "Component #0 A?Z");
    format_component_text(out, 1);
    EXPECT_STREQ(out, "Component #1 B?Q");
    read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
}

TEST(ReadoutColour, LuminosityColourFollowsThePowerOfTen) {
    struct {
        int exponent;
        int colour;
    } cases[] = {
        {-6, 0x808000}, {0, 0x808000}, {30, 0x808000}, {31, 0xC0C000},
        {32, 0xFFF000}, {33, 0xFFFF80}, {34, 0xFFFFFF}, {43, 0xFFFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(luminosity_colour(c.exponent), c.colour) << c.exponent;
}

TEST(ResetButton, HitAreaIsTheLabelWithAOneLineBorder) {
    // Label at (640, 50), 40 pixels wide, line height 8: the band runs from
    // y 42 to 65 and x 632 to 687 inclusive.
    const int left = 640, top = 50, h = 8;
    const float width = 40;
    struct {
        int x, y;
        bool hit;
    } cases[] = {
        {640, 50, true},  {660, 58, true},   // on the label
        {632, 42, true},  {631, 50, false},  // left edge of the margin
        {687, 65, true},  {688, 50, false},  // right edge, exclusive
        {660, 41, false}, {660, 66, false},  // above and below the band
        {0, 0, false},    {1279, 719, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reset_button_hit(c.x, c.y, left, top, width, h), c.hit) << c.x << "," << c.y;
    // The margin follows the font: with a taller font the same point is inside.
    EXPECT_TRUE(reset_button_hit(626, 50, left, top, width, 16));
    EXPECT_FALSE(reset_button_hit(626, 50, left, top, width, 8));
}

}  // namespace
