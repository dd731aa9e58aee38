// The window and context through the real SDL backend on the offscreen driver
// (Mesa's software GL): opening, the initial GL state, the pixel projection
// for even and odd heights and degenerate sizes, and presentation.
#include <gtest/gtest.h>

#include <cmath>

#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

// GL state as open_window left it, read before any test changes it.
struct opened_state {
    window_step result = window_step::no_display;
    int width = 0, height = 0;
    GLint depth_func = 0, shade_model = 0, matrix_mode = 0;
    GLboolean depth_test = 0, colour_material = 0;
    GLfloat clear_colour[4] = {-1, -1, -1, -1};
    GLfloat clear_depth = -1;
    GLdouble modelview[16] = {};
    GLint depth_bits = 0, red_bits = 0;
    GLboolean double_buffered = 0;
};
opened_state opened;

class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (opened.result == window_step::ready) return;
        use_headless_display();
        opened.result = open_window("window test", nullptr);
        opened.width = screen_width;
        opened.height = screen_height;
        glGetIntegerv(GL_DEPTH_FUNC, &opened.depth_func);
        glGetIntegerv(GL_SHADE_MODEL, &opened.shade_model);
        glGetIntegerv(GL_MATRIX_MODE, &opened.matrix_mode);
        opened.depth_test = glIsEnabled(GL_DEPTH_TEST);
        opened.colour_material = glIsEnabled(GL_COLOR_MATERIAL);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, opened.clear_colour);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &opened.clear_depth);
        glGetDoublev(GL_MODELVIEW_MATRIX, opened.modelview);
        glGetIntegerv(GL_DEPTH_BITS, &opened.depth_bits);
        glGetIntegerv(GL_RED_BITS, &opened.red_bits);
        glGetBooleanv(GL_DOUBLEBUFFER, &opened.double_buffered);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

TEST_F(Window, OpensOverTheWholeDisplayWithTheInitialState) {
    ASSERT_EQ(opened.result, window_step::ready);
    // The offscreen driver's one display mode.
    EXPECT_EQ(opened.width, 1024);
    EXPECT_EQ(opened.height, 768);
    EXPECT_EQ(opened.depth_func, GL_LEQUAL);
    EXPECT_TRUE(opened.depth_test);
    EXPECT_EQ(opened.shade_model, GL_SMOOTH);
    EXPECT_TRUE(opened.colour_material);
    EXPECT_EQ(opened.matrix_mode, GL_MODELVIEW);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(opened.clear_colour[i], 0.0f) << i;
    EXPECT_EQ(opened.clear_depth, 1.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(opened.modelview[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    EXPECT_GE(opened.red_bits, 8);
    EXPECT_GE(opened.depth_bits, 24);
}

// Expected column-major matrix of glOrtho(0, w, h, 0, half, -half).
void expect_pixel_projection(int w, int h) {
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    double half = h / 2;  // integer half
    double expected[16] = {2.0 / w, 0, 0, 0, 0, -2.0 / h, 0, 0, 0, 0, 1.0 / half, 0, -1, 1, 0, 1};
    // GL keeps its matrices in single precision.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6 * std::abs(expected[i])) << w << "x" << h << " element " << i;
}

// The size globals and GL's viewport both hold the stored size.
void expect_stored_size(int w, int h) {
    EXPECT_EQ(screen_width, w);
    EXPECT_EQ(screen_height, h);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], w);
    EXPECT_EQ(vp[3], h);
}

TEST_F(Window, ViewportAndProjectionFollowTheSize) {
    ASSERT_EQ(opened.result, window_step::ready);
    struct {
        int width, height;
    } sizes[] = {{1024, 768}, {640, 480}, {641, 481}, {800, 3}, {333, 2}, {1920, 1080}};
    for (const auto& s : sizes) {
        set_viewport(s.width, s.height);
        expect_stored_size(s.width, s.height);
        expect_pixel_projection(s.width, s.height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Odd heights: the depth range is the integer half, (h - 1) / 2 each way.
    set_viewport(641, 481);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(static_cast<float>(m[10]), 1.0f / 240.0f);
    EXPECT_GT(std::abs(m[10] - 2.0 / 481.0), 1e-6);
    set_viewport(opened.width, opened.height);
}

TEST_F(Window, DegenerateSizes) {
    ASSERT_EQ(opened.result, window_step::ready);
    struct {
        int width, height, stored_width, stored_height;
    } sizes[] = {{640, 0, 640, 1}, {640, -5, 640, 1}, {0, 480, 0, 480}, {0, 0, 0, 1}};
    for (const auto& s : sizes) {
        set_viewport(s.width, s.height);
        expect_stored_size(s.stored_width, s.stored_height);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    set_viewport(opened.width, opened.height);
}

TEST_F(Window, SetViewportLeavesTheModelViewCurrentAndUntouched) {
    ASSERT_EQ(opened.result, window_step::ready);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(3.0, 4.0, 5.0);
    glMatrixMode(GL_TEXTURE);
    set_viewport(opened.width, opened.height);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 3.0);
    EXPECT_EQ(m[13], 4.0);
    EXPECT_EQ(m[14], 5.0);
    glLoadIdentity();
}

void read_centre(GLubyte rgb[3]) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(screen_width / 2, screen_height / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

TEST_F(Window, PresentClearsToBlackOnceThenKeepsTheCallersColour) {
    ASSERT_EQ(opened.result, window_step::ready);
    GLubyte rgb[3];
    // Whatever clear colour was set before the first presentation, it clears to black.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glTranslated(10.0, 0.0, 0.0);
    present_frame();
    read_centre(rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0);

    // Later presentations clear with the colour in force.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    present_frame();
    read_centre(rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 0);

    // A quad drawn at the centre in pixel coordinates lands there, at mid depth.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    present_frame();
    glColor3ub(0, 0, 200);
    int cx = screen_width / 2, cy = screen_height / 2;
    glBegin(GL_QUADS);
    glVertex3i(cx - 2, cy - 2, 0);
    glVertex3i(cx + 2, cy - 2, 0);
    glVertex3i(cx + 2, cy + 2, 0);
    glVertex3i(cx - 2, cy + 2, 0);
    glEnd();
    read_centre(rgb);
    EXPECT_EQ(rgb[2], 200);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    present_frame();
}

TEST_F(Window, PumpOnTheOffscreenDriverSeesNoKeysAndNoQuit) {
    ASSERT_EQ(opened.result, window_step::ready);
    EXPECT_EQ(pump_events(), 0);
    EXPECT_EQ(pump_events(), 0);
    for (int k = 0; k < 256; ++k) EXPECT_FALSE(key_held(k)) << k;
}

}  // namespace
