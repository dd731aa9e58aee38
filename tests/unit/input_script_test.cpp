// Input scripts: the text form halvex-replay reads.
#include "support/gfx_opengl/input_script.h"

#include <gtest/gtest.h>

namespace {

// Covers the two ways into the script parser: whole texts, which yield events in tick order or an
// error, and single key names, which yield a code or -1. Either the error is empty and the events
// are filled, or a bad line is reported by its number and no events come back.
TEST(InputScript, ParsesEveryActionAndSortsByTick) {
    // The comment, the trailing remark and the bare CRLF line yield no event, so seven lines give
    // five.
    input_script s = parse_input_script(
        "# a demonstration\n"
        "10 press F\n"
        "3 down 0x34   # quadrupole on\n"
        "\r\n"
        "40 up 4\n"
        "5 mouse 640 360 1\n"
        "3 press space\n");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.events.size(), 5u);
    EXPECT_EQ(s.events[0].tick, 3u);
    EXPECT_EQ(s.events[0].action, script_action::down);
    EXPECT_EQ(s.events[0].key, 0x34);
    EXPECT_EQ(s.events[1].tick, 3u);  // same tick keeps file order
    EXPECT_EQ(s.events[1].action, script_action::press);
    EXPECT_EQ(s.events[1].key, vk::space);
    EXPECT_EQ(s.events[2].action, script_action::mouse);
    EXPECT_EQ(s.events[2].x, 640);
    EXPECT_EQ(s.events[2].y, 360);
    EXPECT_EQ(s.events[2].buttons, 1);
    EXPECT_EQ(s.events[3].key, 'F');
    EXPECT_EQ(s.events[4].tick, 40u);
    EXPECT_EQ(s.events[4].action, script_action::up);
}

TEST(InputScript, KeyNames) {
    // A single digit names its key, so 9 gives '9', which is 57; a longer number is the code
    // itself, so 70 gives 70, the code of F. Names match in any case, and codes past 0xFF are
    // refused.
    struct {
        const char* name;
        int code;
    } cases[] = {{"F", 'F'},          {"f", 'F'},          {"0", '0'},           {"9", '9'},
                 {"SPACE", 0x20},     {"F1", 0x70},        {"F12", 0x7B},        {"LEFT", 0x25},
                 {"RIGHT", 0x27},     {"SHIFT", 0x10},     {"CTRL", 0x11},       {"ESCAPE", 0x1B},
                 {"ADD", 0x6B},       {"SUBTRACT", 0x6D},  {"0x46", 0x46},       {"70", 70},
                 {"PLUS", 0xBB},      {"pause", 0x13},     {"NUMPAD7", 0x67},    {"RALT", 0xA5},
                 {"F13", -1},         {"0x100", -1},       {"ESC", -1},          {"#", -1}};
    for (const auto& c : cases) EXPECT_EQ(parse_key_name(c.name), c.code) << c.name;
}

TEST(InputScript, RejectsMalformedLinesWithTheirNumber) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 press F\nx press F\n", "line 2: expected a frame number"},
        {"-1 press F\n", "line 1: expected a frame number"},
        {"1 tap F\n", "line 1: expected down, up, press or mouse"},
        {"1 press NOSUCHKEY\n", "line 1: unknown key"},
        {"1 press F G\n", "line 1: expected one key"},
        {"1 mouse 1 2\n", "line 1: expected mouse X Y BUTTONS"},
        {"1 mouse 1 70000 0\n", "line 1: expected mouse X Y BUTTONS"},
        {"5\n", "line 1: expected down, up, press or mouse"},
    };
    for (const auto& c : cases) {
        input_script s = parse_input_script(c.text);
        EXPECT_EQ(s.error, c.error) << c.text;
        EXPECT_TRUE(s.events.empty()) << c.text;
    }
}

}  // namespace
