// The software mipmap chain without GL: the row stride, the box filter's
// rounding, the level sizes down to 1 x 1, the in-place packing with padded
// rows, single-pixel-wide levels that must not read past their edge, and the
// choice between the driver's mipmap generation and the software chain.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/gfx_opengl/texture.h"

namespace {

TEST(TextureStride, RowsArePaddedToFourBytes) {
    const struct {
        int width, components, stride;
    } cases[] = {{2, 3, 8}, {1, 1, 4}, {4, 1, 4}, {5, 1, 8}, {3, 4, 12}, {7, 3, 24}, {1, 2, 4}};
    for (const auto& c : cases) EXPECT_EQ(texture_stride(c.width, c.components), c.stride) << c.width << "x" << c.components;
}

TEST(BoxFilter, RoundsHalfUp) {
    const struct {
        uint8_t a, b, d, e, out;
    } cases[] = {{0, 0, 0, 1, 0}, {0, 0, 1, 1, 1}, {1, 1, 1, 2, 1}, {1, 1, 2, 2, 2}, {255, 255, 255, 255, 255}, {0, 255, 0, 255, 128}};
    for (const auto& c : cases) {
        // 2 x 2, one component: row 0 is a b (padded to 4), row 1 is d e.
        uint8_t pixels[8] = {c.a, c.b, 9, 9, c.d, c.e, 9, 9};
        mip_step next = halve_level(1, 2, 2, pixels);
        EXPECT_EQ(next.width, 1);
        EXPECT_EQ(next.height, 1);
        EXPECT_FALSE(next.more);
        EXPECT_EQ(pixels[0], c.out) << int(c.a) << " " << int(c.b) << " " << int(c.d) << " " << int(c.e);
    }
}

std::vector<std::pair<int, int>> chain_sizes(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(texture_stride(width, 4) * height));
    std::vector<std::pair<int, int>> sizes;
    mip_step step{width, height, width > 1 || height > 1};
    while (step.more) {
        step = halve_level(4, step.width, step.height, pixels.data());
        sizes.emplace_back(step.width, step.height);
    }
    return sizes;
}

TEST(BoxFilter, LevelsRunDownToOnePixel) {
    using sizes = std::vector<std::pair<int, int>>;
    EXPECT_EQ(chain_sizes(32, 32), (sizes{{16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}));
    EXPECT_EQ(chain_sizes(64, 32), (sizes{{32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}));
    EXPECT_EQ(chain_sizes(3, 3), (sizes{{1, 1}}));
    EXPECT_EQ(chain_sizes(2, 1), (sizes{{1, 1}}));
    EXPECT_EQ(chain_sizes(1, 4), (sizes{{1, 2}, {1, 1}}));
    EXPECT_EQ(chain_sizes(1, 1), sizes{});
}

TEST(BoxFilter, InPlaceWithPaddedRowsMatchesASeparateCopy) {
    // 7 x 5 with 3 components: 21-byte rows padded to 24, odd sizes drop the last column and row.
    const int w = 7, h = 5, c = 3, stride = 24;
    std::vector<uint8_t> source(stride * h);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> buffer = source;
    mip_step next = halve_level(c, w, h, buffer.data());
    ASSERT_EQ(next.width, 3);
    ASSERT_EQ(next.height, 2);
    EXPECT_TRUE(next.more);
    const int dest_stride = texture_stride(3, c);  // 12
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < c; ++k) {
                auto at = [&](int sx, int sy) { return source[static_cast<size_t>(sy * stride + sx * c + k)]; };
                int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                const auto i = static_cast<size_t>(y * dest_stride + x * c + k);
                EXPECT_EQ(buffer[i], (sum + 2) / 4) << x << "," << y << "," << k;
            }
}

TEST(BoxFilter, OnePixelWideOrHighRepeatsTheEdge) {
    // 1 x 4 column, 1 component (rows padded to 4 bytes).
    uint8_t column[16] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0};
    mip_step next = halve_level(1, 1, 4, column);
    EXPECT_EQ(next.width, 1);
    EXPECT_EQ(next.height, 2);
    EXPECT_EQ(column[0], 15);
    EXPECT_EQ(column[4], 35);
    // 4 x 1 row, 2 components, followed by bytes that are not part of the level.
    uint8_t row[12] = {10, 100, 20, 200, 30, 0, 50, 40, 250, 250, 250, 250};
    next = halve_level(2, 4, 1, row);
    EXPECT_EQ(next.width, 2);
    EXPECT_EQ(next.height, 1);
    EXPECT_EQ(row[0], 15);
    EXPECT_EQ(row[1], 150);
    EXPECT_EQ(row[2], 40);
    EXPECT_EQ(row[3], 20);
}

TEST(DriverMipmaps, OnlyAFunctionTheContextPromisesIsUsed) {
    const char* sgis = "GL_ARB_multitexture GL_SGIS_generate_mipmap";
    const struct {
        const char* version;
        const char* extensions;
        const char* entry;  // null: the software chain
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", sgis, "glGenerateMipmap"},
        {"3.0 Mesa 22.3.6", sgis, "glGenerateMipmap"},
        {"OpenGL ES 3.0 (WebGL 2.0)", sgis, "glGenerateMipmap"},
        {"2.1 Mesa 22.3.6", "GL_SGIS_generate_mipmap GL_ARB_framebuffer_object", "glGenerateMipmap"},
        {"2.1 Mesa 22.3.6", "GL_EXT_framebuffer_object GL_SGIS_generate_mipmap", "glGenerateMipmapEXT"},
        // The extension without the function: the software chain.
        {"2.1 Mesa 22.3.6", sgis, nullptr},
        {"1.4", "GL_SGIS_generate_mipmap GL_EXT_framebuffer_object_x GL_EXT_framebuffer_blit", nullptr},
        {"OpenGL ES 2.0", "GL_SGIS_generate_mipmap", nullptr},
        // No driver generation advertised at all, whatever the version.
        {"4.5 (Core Profile) Mesa 22.3.6", "GL_ARB_framebuffer_object", nullptr},
        {"4.5", "GL_SGIS_generate_mipmapping", nullptr},
        {"4.5", nullptr, nullptr},
        {nullptr, "GL_SGIS_generate_mipmap", nullptr},
    };
    for (const auto& c : cases) {
        const char* entry = promised_mipmap_entry(c.version, c.extensions);
        SCOPED_TRACE(std::string(c.version ? c.version : "(null)") + " | " + (c.extensions ? c.extensions : "(null)"));
        if (c.entry)
            EXPECT_STREQ(entry, c.entry);
        else
            EXPECT_EQ(entry, nullptr);
    }
}

TEST(DriverMipmaps, ExtensionsAreMatchedAsWholeNames) {
    const struct {
        const char* list;
        bool found;
    } cases[] = {{"GL_A GL_B", true},  {"GL_B GL_A", true},  {"GL_A", true},     {"GL_AB GL_A", true},
                 {"GL_AB", false},     {"XGL_A", false},     {"GL_B GL_A_x", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(has_gl_extension(c.list, "GL_A"), c.found) << c.list;
}

}  // namespace
