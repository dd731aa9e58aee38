// The font palette: base colours with the grey exception at 8, the grey ramp
// and the colour cube, at the entries that show each rule.
#include <gtest/gtest.h>

#include "support/bitmapfonts/palette.h"

namespace {

struct palette_entry {
    int index;
    float red, green, blue;
};

TEST(Palette, NamedEntries) {
    float red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) red[i] = green[i] = blue[i] = -7.0f;  // every entry must be written
    build_palette(red, green, blue);
    const palette_entry expected[] = {
        {0, 0, 0, 0},          {1, 0, 0, 0.5f},       {4, 0.5f, 0, 0},     {6, 0.5f, 0.5f, 0},
        {7, 0.5f, 0.5f, 0.5f}, {8, 0.25f, 0.25f, 0.25f}, {9, 0, 0, 1},      {11, 0, 1, 1},
        {12, 1, 0, 0},         {14, 1, 1, 0},         {15, 1, 1, 1},       {16, 0, 0, 0},
        {27, 0.47826087f, 0.47826087f, 0.47826087f},  {39, 1, 1, 1},       {40, 0, 0, 0},
        {41, 0.2f, 0, 0},      {45, 1, 0, 0},         {46, 0, 0.2f, 0},    {76, 0, 0, 0.2f},
        {255, 1, 1, 1},
    };
    for (const palette_entry& e : expected) {
        EXPECT_FLOAT_EQ(red[e.index], e.red) << e.index;
        EXPECT_FLOAT_EQ(green[e.index], e.green) << e.index;
        EXPECT_FLOAT_EQ(blue[e.index], e.blue) << e.index;
    }
    // The ramp's ends are exact, not merely close.
    EXPECT_EQ(red[39], 1.0f);
    EXPECT_EQ(red[16], 0.0f);
    for (int i = 0; i < 256; ++i) {
        ASSERT_GE(red[i], 0.0f) << i;
        ASSERT_LE(red[i], 1.0f) << i;
        ASSERT_GE(blue[i], 0.0f) << i;
        ASSERT_LE(green[i], 1.0f) << i;
    }
}

}  // namespace
