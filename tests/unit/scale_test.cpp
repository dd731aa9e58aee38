// The whole-number scale: the rule over the screens people have, the
// override, the parsing of a named scale, and what the scale does to the
// logical size, the mouse and the pointer warp.
#include <gtest/gtest.h>

#include "fake_backend.h"

namespace {

// A row feeds only the ratio, the place and the height to decide_scale; the name is just the label
// of a failure. The width in a name therefore decides nothing.
struct scale_case {
    const char* screen;
    double ratio;
    int height;
    // The place matters because the two rules differ on small screens: a desktop 768 pixels high
    // at ratio 2 stays at 1 rather than drop to 384 lines, while a page 640 high at ratio 2 takes
    // 2 and gets 320.
    scale_place place;
    int scale;
};

// Desktop heights are device pixels; page rows give the box's device-pixel
// height (CSS height x ratio).
constexpr scale_case scale_cases[] = {
    {"1920x1080 at 100 %", 1.0, 1080, scale_place::desktop, 1},
    {"3840x2160 at 100 %", 1.0, 2160, scale_place::desktop, 2},
    {"3840x2160 at 200 %", 2.0, 2160, scale_place::desktop, 2},
    {"2880x1800 at 200 %", 2.0, 1800, scale_place::desktop, 2},
    {"3840x2160 at 150 %", 1.5, 2160, scale_place::desktop, 2},
    {"2560x1440 at 125 %", 1.25, 1440, scale_place::desktop, 2},
    {"1920x1080 at 150 %: 540 logical lines", 1.5, 1080, scale_place::desktop, 2},
    {"1366x768 at 200 %: 2 would leave 384 lines", 2.0, 768, scale_place::desktop, 1},
    {"1280x720 at 300 %: 2 still leaves 360", 3.0, 720, scale_place::desktop, 1},
    {"7680x4320 at 100 %", 1.0, 4320, scale_place::desktop, 4},
    {"a ratio a hair above 1 (rounding)", 1.0005, 1080, scale_place::desktop, 1},
    {"no ratio told", 0.0, 1080, scale_place::desktop, 1},
    {"a minimised window", 1.0, 0, scale_place::desktop, 1},
    {"page 844x390 at 3", 3.0, 1170, scale_place::page, 3},
    {"page 390x844 at 3", 3.0, 2532, scale_place::page, 3},
    {"page 740x360 at 4", 4.0, 1440, scale_place::page, 4},
    {"page 568x320 at 2", 2.0, 640, scale_place::page, 2},
    {"page 1536x864 at 1.25", 1.25, 1080, scale_place::page, 2},
    {"page 2560x1440 at 1.5", 1.5, 2160, scale_place::page, 2},
    {"page 1920x1080 at 1", 1.0, 1080, scale_place::page, 1},
    {"page 3440x1440 at 1", 1.0, 1440, scale_place::page, 1},
    {"page 3840x2160 at 1", 1.0, 2160, scale_place::page, 2},
    {"page 1920x2400 at 1.5: floor(1600 / 1080) x 1.5", 1.5, 2400, scale_place::page, 2},
    {"page 2400x3000 at 1.5: 2 CSS px per texel", 1.5, 3300, scale_place::page, 3},
};

TEST(Scale, TheRuleOverTheScreensPeopleHave) {
    // The override outlives a test and would answer for every row, so it is cleared first.
    override_scale(0);
    for (const scale_case& c : scale_cases)
        EXPECT_EQ(decide_scale({c.ratio, c.place}, c.height), c.scale) << c.screen;
}

TEST(Scale, TheOverrideReplacesTheRuleUntilGivenBack) {
    override_scale(3);
    EXPECT_EQ(decide_scale({1.0, scale_place::desktop}, 1080), 3);
    // At 3 this page is left with 100 logical lines, which shows that the override is not weighed
    // against the height.
    EXPECT_EQ(decide_scale({2.0, scale_place::page}, 300), 3);
    override_scale(0);
    EXPECT_EQ(decide_scale({1.0, scale_place::desktop}, 1080), 1);
}

TEST(Scale, ANamedScaleIsAWholeNumberFromOneToTheMost) {
    // A result of 0 means "not a scale", so the refused texts and a plain "0" look alike to the
    // caller. The last row has more digits than a 32-bit int can hold and must be refused, not
    // wrapped.
    const struct {
        const char* text;
        int scale;
    } named[] = {{"1", 1}, {"2", 2}, {"8", 8}, {"0", 0}, {"9", 0}, {"-2", 0}, {"2.5", 0}, {" 2", 0},
                 {"2x", 0}, {"", 0},  {"99999999999", 0}};
    for (const auto& n : named) EXPECT_EQ(parse_scale(n.text), n.scale) << '"' << n.text << '"';
    EXPECT_EQ(parse_scale(nullptr), 0);
}

TEST(Scale, TheVariableIsTakenUnlessAnOverrideIsSet) {
    reset_platform_state();
    read_scale_variable("3");
    EXPECT_EQ(decide_scale({1.0, scale_place::desktop}, 1080), 3);
    override_scale(2);
    // Reading the variable again after the override is set must not displace it, so the answer
    // stays 2.
    read_scale_variable("3");
    EXPECT_EQ(decide_scale({1.0, scale_place::desktop}, 1080), 2);
    override_scale(0);
    read_scale_variable(nullptr);
    read_scale_variable("");
    EXPECT_EQ(decide_scale({1.0, scale_place::desktop}, 1080), 1);
    // The capture starts just before the bad value, and the whole output is compared, so one extra
    // line on stderr would fail the test.
    testing::internal::CaptureStderr();
    read_scale_variable("lots");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "halvex: HALVEX_SCALE=lots is not a whole number from 1 to 8; ignored\n");
    EXPECT_EQ(decide_scale({1.0, scale_place::desktop}, 1080), 1);
}

// The window at a scale: the logical size is the drawable's divided, the
// mouse comes back in logical pixels and the warp goes out in the drawable's.
TEST(Scale, TheWindowTheMouseAndTheWarpAreInLogicalPixels) {
    // The last row has an odd size: 3841 / 2 drops the remainder and gives 1920, while the
    // drawable size still reports 3841.
    const struct {
        int width, height;
        double ratio;
        int scale, logical_width, logical_height;
    } windows[] = {{1920, 1080, 1.0, 1, 1920, 1080},
                   {3840, 2160, 1.0, 2, 1920, 1080},
                   {2880, 1800, 2.0, 2, 1440, 900},
                   {3841, 2161, 1.0, 2, 1920, 1080}};
    for (const auto& w : windows) {
        // The reset has to come before the fake's size and ratio are set, and those before
        // open_window, which takes the scale from them.
        reset_platform_state();
        fake.display_width = w.width;
        fake.display_height = w.height;
        fake.scale.ratio = w.ratio;
        ASSERT_EQ(open_window("title", nullptr), window_step::ready);
        EXPECT_EQ(screen_scale, w.scale) << w.width;
        EXPECT_EQ(screen_width, w.logical_width) << w.width;
        EXPECT_EQ(screen_height, w.logical_height) << w.width;
        EXPECT_EQ(drawable_width, w.width);
        EXPECT_EQ(drawable_height, w.height);
        // The mouse is put on the last device pixel of logical column 2: at scale 2 that is 5, and
        // 5 / 2 gives 2. Rounding to nearest would give 3.
        fake.messages.push_back({fake_message_kind::mouse, 2 * w.scale + w.scale - 1, 7 * w.scale, 0});
        pump_events();
        EXPECT_EQ(mouse_x, 2) << w.width;
        EXPECT_EQ(mouse_y, 7) << w.width;
        set_cursor_pos(960, 540);
        // The warp aims at the middle of the logical pixel: 960 becomes 1921 at scale 2, and stays
        // 960 at scale 1, where scale / 2 is 0.
        EXPECT_EQ(fake.cursor_x, 960 * w.scale + w.scale / 2) << w.width;
        EXPECT_EQ(fake.cursor_y, 540 * w.scale + w.scale / 2) << w.width;
    }
    // A minimised window keeps its scale; its size comes back with it.
    set_viewport(0, 0);
    // The window is still the loop's last one, at scale 2. decide_scale alone gives 1 for a height
    // of 0, so the kept 2 shows that an empty size does not decide the scale anew.
    EXPECT_EQ(screen_scale, 2);
    EXPECT_EQ(screen_width, 0);
    // A zero height reads back as 1, unlike the width, which stays 0.
    EXPECT_EQ(screen_height, 1);
    set_viewport(3840, 2160);
    EXPECT_EQ(screen_width, 1920);
}

}  // namespace
