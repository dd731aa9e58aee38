// Both mipmap paths on a real context (SDL's offscreen driver, Mesa): a GL 3+
// context gets the driver's generation, found through its promised entry
// point, and a forced software path the box-filter chain. The two tell
// themselves apart by a sized RGBA texture: the driver keeps its alpha, the
// software chain rebuilds it as RGB.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/texture.h"
#include "support/gfx_opengl/window.h"

namespace {

class Mipmaps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        use_headless_display();
        ASSERT_EQ(open_window("mipmap test", nullptr), window_step::ready);
    }
    void SetUp() override {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

// A 4 x 4 RGBA8 texture: red 10x + 40y, green 0, blue 200, alpha 10.
GLuint upload_test_texture() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pixels.insert(pixels.end(), {uint8_t(10 * x + 40 * y), 0, 200, 10});
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    generate_mipmaps(GL_TEXTURE_2D);
    return texture;
}

struct level {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

level read_level(int n) {
    level l;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_HEIGHT, &l.height);
    l.rgba.resize(static_cast<size_t>((l.width > 0 ? l.width : 0) * (l.height > 0 ? l.height : 0) * 4));
    if (!l.rgba.empty()) glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
    return l;
}

// Level 1 (2 x 2) averages 2 x 2 blocks: red 25, 45, 105, 125; level 2 (1 x 1)
// averages everything: red 75. The driver may round differently by one.
void expect_levels(uint8_t alpha, int tolerance) {
    level one = read_level(1), two = read_level(2), three = read_level(3);
    ASSERT_EQ(one.width, 2);
    ASSERT_EQ(one.height, 2);
    ASSERT_EQ(two.width, 1);
    ASSERT_EQ(two.height, 1);
    EXPECT_EQ(three.width, 0);
    const int red[4] = {25, 45, 105, 125};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(one.rgba[4 * i] - red[i]), tolerance) << "level 1 pixel " << i;
        EXPECT_EQ(one.rgba[4 * i + 2], 200) << "level 1 pixel " << i;
        EXPECT_EQ(one.rgba[4 * i + 3], alpha) << "level 1 pixel " << i;
    }
    EXPECT_LE(std::abs(two.rgba[0] - 75), tolerance);
    EXPECT_EQ(two.rgba[3], alpha);
}

TEST_F(Mipmaps, AContextOfGl3OrLaterGetsTheDriversGeneration) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    if (std::atoi(version) < 3) GTEST_SKIP() << "this context is GL " << version;
    ASSERT_EQ(mipmap_support, -1);  // nothing in this process has made a texture yet
    GLuint texture = upload_test_texture();
    EXPECT_EQ(mipmap_support, 1);
    expect_levels(10, 1);
    glDeleteTextures(1, &texture);
}

TEST_F(Mipmaps, TheSoftwarePathBuildsTheBoxFilterChain) {
    mipmap_support = 0;
    GLuint texture = upload_test_texture();
    EXPECT_EQ(mipmap_support, 0);
    expect_levels(255, 0);  // rebuilt as RGB: no alpha below level 0
    glDeleteTextures(1, &texture);
}

}  // namespace
