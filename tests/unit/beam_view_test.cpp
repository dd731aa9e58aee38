// The particle sprite image and the momentum colour scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/views/beam_view.h"
#include "support/gfx_opengl/window.h"

namespace {

struct sprite_image : ::testing::Test {
    uint8_t image[sprite_image_bytes];
    void SetUp() override { make_sprite_image(image); }
    const uint8_t* texel(int i, int j) const { return image + (j * sprite_size + i) * 3; }
};

TEST_F(sprite_image, named_texels_have_their_values) {
    struct {
        int i, j, value;
    } cases[] = {
        {16, 16, 255},  // the core saturates
        {17, 16, 95},   // on a spoke: half brightness
        {16, 17, 95},
        {17, 17, 131},  // between spokes: full brightness
        {15, 15, 131},
        {0, 0, 0},
        {16, 0, 0},  // exactly r = 16: the edge itself is dark
        {0, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "texel (" << c.i << ", " << c.j << ")");
        EXPECT_EQ(texel(c.i, c.j)[0], c.value);
    }
}

TEST_F(sprite_image, every_texel_is_grey_lit_inside_and_dark_from_radius_16) {
    for (int j = 0; j < sprite_size; ++j)
        for (int i = 0; i < sprite_size; ++i) {
            const uint8_t* t = texel(i, j);
            ASSERT_EQ(t[0], t[1]) << i << "," << j;
            ASSERT_EQ(t[0], t[2]) << i << "," << j;
            double r = std::hypot(i - 16, j - 16);
            if (r >= 16) {
                ASSERT_EQ(t[0], 0) << i << "," << j;
            } else if (r < 12) {  // nearer the edge the glow truncates to 0 on the spokes
                ASSERT_GT(t[0], 0) << i << "," << j;
            }
        }
}

// Twelve spokes every 30 degrees: mirror-symmetric about the centre row, the
// centre column and the diagonal, texel for texel.
TEST_F(sprite_image, glow_is_symmetric_about_its_centre) {
    for (int j = 1; j < sprite_size; ++j)
        for (int i = 1; i < sprite_size; ++i) {
            ASSERT_EQ(texel(i, j)[0], texel(32 - i, j)[0]) << i << "," << j;
            ASSERT_EQ(texel(i, j)[0], texel(i, 32 - j)[0]) << i << "," << j;
            ASSERT_EQ(texel(i, j)[0], texel(j, i)[0]) << i << "," << j;
        }
}

TEST_F(sprite_image, brightness_falls_from_the_centre_along_a_row) {
    // Row 16 lies on a spoke all the way, so only the radial fall-off shows.
    for (int i = 17; i < 32; ++i) EXPECT_LE(texel(i, 16)[0], texel(i - 1, 16)[0]) << i;
}

struct colour_case {
    double p;
    uint8_t r, g, b;
};

TEST(momentum_colour, runs_from_dark_red_through_green_to_dark_blue) {
    const colour_case cases[] = {
        {0.864, 255, 0, 0},   // v = 0, the low end of the band
        {0.898, 255, 127, 0}, // orange
        {0.932, 255, 255, 0}, // yellow
        {0.966, 128, 255, 0},
        {1.0, 0, 255, 0},     // nominal momentum
        {1.034, 0, 255, 127},
        {1.068, 0, 255, 255}, // cyan
        {1.102, 0, 128, 255},
        {1.136, 0, 0, 255},   // v = 4, the high end
        {0.5, 40, 0, 0},      // beyond the ends: darker and darker
        {0.0, 18, 0, 0},
        {1.5, 0, 0, 40},
        {2.0, 0, 0, 18},
    };
    for (const auto& c : cases) {
        uint8_t rgb[3] = {1, 2, 3};
        momentum_colour(c.p, 0.15, rgb);
        EXPECT_EQ(rgb[0], c.r) << "p " << c.p;
        EXPECT_EQ(rgb[1], c.g) << "p " << c.p;
        EXPECT_EQ(rgb[2], c.b) << "p " << c.p;
    }
}

// No jumps anywhere along the scale: neighbouring momenta get neighbouring colours.
TEST(momentum_colour, changes_gradually_along_the_band) {
    uint8_t previous[3];
    momentum_colour(0.7, 0.15, previous);
    for (double p = 0.7; p <= 1.3; p += 0.0005) {
        uint8_t rgb[3];
        momentum_colour(p, 0.15, rgb);
        for (int c = 0; c < 3; ++c) ASSERT_LE(std::abs(rgb[c] - previous[c]), 10) << "p " << p << " channel " << c;
        std::copy(rgb, rgb + 3, previous);
    }
}

}  // namespace

// 0.15 m fill the height at every size the drawable takes; an empty one (a
// minimised window) keeps the last shape; a size that does not change keeps
// the value as it was worked out.
TEST(view_shape, follows_every_size_change_and_keeps_it_otherwise) {
    const struct {
        int width, height;
        double aspect;
    } steps[] = {
        {1280, 720, 1280 * 0.15 / 720}, {1280, 720, 1280 * 0.15 / 720}, {0, 1, 1280 * 0.15 / 720},
        {748, 540, 748 * 0.15 / 540},   {719, 540, 719 * 0.15 / 540},  {1280, 720, 1280 * 0.15 / 720},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        screen_width = s.width;
        screen_height = s.height;
        follow_screen_shape();
        EXPECT_EQ(view_aspect, s.aspect);
    }
}
