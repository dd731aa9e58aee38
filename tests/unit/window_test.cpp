// Opening, presenting and closing as the neutral window code asks the backend
// for them: the zero-size display, the display-size override, the key arrays,
// the hidden cursor, the buffer swap and the close sequence. (The GL state
// itself is checked against real OpenGL in the render tests.)
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "support/gfx_opengl/window.h"

namespace {

class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        reset_platform_state();
        override_display_size(-1, -1);
    }
};

TEST_F(Opening, ZeroSizedDisplayCreatesNothing) {
    struct {
        int width, height;
    } sizes[] = {{0, 1080}, {1920, 0}, {0, 0}};
    for (const auto& s : sizes) {
        reset_platform_state();
        fake.display_width = s.width;
        fake.display_height = s.height;
        key_state()['A'] = 0x80;
        EXPECT_EQ(open_window("title", nullptr), window_step::no_display);
        EXPECT_EQ(fake.calls, std::vector<std::string>{"display_bounds"});
        EXPECT_EQ(screen_width, s.width);
        EXPECT_EQ(key_state()['A'], 0x80);  // left as it was
    }
}

TEST_F(Opening, OpensAtTheDisplaySizeWithClearedKeysAndAHiddenCursor) {
    key_state()['A'] = 0x80;
    prev_key_state()['B'] = 0x80;
    EXPECT_EQ(open_window("title", nullptr), window_step::ready);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"display_bounds", "open_window", "hide_cursor"}));
    EXPECT_EQ(screen_width, 1920);
    EXPECT_EQ(screen_height, 1080);
    EXPECT_EQ(key_state()['A'], 0);
    EXPECT_EQ(prev_key_state()['B'], 0);
}

TEST_F(Opening, WindowCoversThePrimaryDisplayWhereverItIs) {
    // Desktops of two monitors: the primary alone, with another to its left,
    // above it, and to its right (where the primary keeps the origin).
    const struct {
        int x, y, width, height;
    } primaries[] = {{0, 0, 1920, 1080}, {1280, 0, 1920, 1080}, {0, 1024, 2560, 1440}, {0, 0, 1366, 768}};
    for (const auto& p : primaries) {
        reset_platform_state();
        fake.display_x = p.x;
        fake.display_y = p.y;
        fake.display_width = p.width;
        fake.display_height = p.height;
        ASSERT_EQ(open_window("title", nullptr), window_step::ready);
        EXPECT_EQ(fake.window_x, p.x);
        EXPECT_EQ(fake.window_y, p.y);
        EXPECT_EQ(fake.window_width, p.width);
        EXPECT_EQ(fake.window_height, p.height);
        EXPECT_EQ(screen_width, p.width);
        EXPECT_EQ(screen_height, p.height);
    }
}

TEST_F(Opening, OverrideReplacesTheDisplaySize) {
    override_display_size(640, 360);
    EXPECT_EQ(open_window("title", nullptr), window_step::ready);
    EXPECT_EQ(fake.count("display_bounds"), 0);
    EXPECT_EQ(fake.window_x, 0);
    EXPECT_EQ(fake.window_width, 640);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_height, 360);

    override_display_size(0, 360);
    EXPECT_EQ(open_window("title", nullptr), window_step::no_display);
}

// The step that failed comes back as it is, and nothing after it is done.
TEST_F(Opening, AFailedStepIsReturnedAndStopsTheOpening) {
    for (window_step failed : {window_step::register_class, window_step::create_window,
                               window_step::choose_pixel_format, window_step::set_pixel_format,
                               window_step::create_context, window_step::make_current}) {
        reset_platform_state();
        fake.open_failure = failed;
        EXPECT_EQ(open_window("title", nullptr), failed);
        EXPECT_EQ(fake.calls, (std::vector<std::string>{"display_bounds", "open_window"}));
    }
    reset_platform_state();
    fake.display_failure = window_step::register_class;
    EXPECT_EQ(open_window("title", nullptr), window_step::register_class);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"display_bounds"});
}

TEST_F(Opening, PresentSwapsAndCloseReleasesTheContextAndRequestsQuit) {
    present_frame();
    present_frame();
    EXPECT_EQ(fake.count("swap_buffers"), 2);
    EXPECT_EQ(quit_requested(), 0);
    run_close_sequence();
    EXPECT_EQ(fake.calls.back(), "release_context");
    EXPECT_EQ(quit_requested(), 1);
    EXPECT_EQ(pump_events(), 1);
}

}  // namespace
