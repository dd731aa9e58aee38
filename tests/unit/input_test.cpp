// The event pump and input state over a scripted backend: snapshots and key
// tests, minimising, top-most placement, Alt+Tab and focus loss, the mouse
// latch and wheel, the quit message, the generic modifier codes and scripted
// input.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "support/gfx_opengl/input.h"

namespace {

class Pump : public ::testing::Test {
protected:
    void SetUp() override { reset_platform_state(); }
    static void press_key(int k) { fake.keys[k] = 0x80; }
    static void release_key(int k) { fake.keys[k] = 0; }
    static void queue_mouse(int x, int y, uint32_t held) {
        fake.messages.push_back({fake_message_kind::mouse, x, y, held});
    }
    static void queue_wheel(int steps) { fake.messages.push_back({fake_message_kind::wheel, steps, 0, 0}); }
};

TEST_F(Pump, HeldAndPressedFollowSuccessiveSnapshots) {
    struct {
        bool down;
        bool held, pressed;
    } frames[] = {{true, true, true},   {true, true, false},  {false, false, false},
                  {false, false, false}, {true, true, true},  {false, false, false}};
    for (const auto& f : frames) {
        f.down ? press_key('A') : release_key('A');
        EXPECT_EQ(pump_events(), 0);
        EXPECT_EQ(key_held('A'), f.held);
        EXPECT_EQ(key_pressed('A'), f.pressed);
        EXPECT_FALSE(key_held('B'));
    }
    // Only bit 7 counts as down.
    fake.keys['C'] = 0x7F;
    pump_events();
    EXPECT_FALSE(key_held('C'));
    EXPECT_FALSE(key_pressed('C'));
}

TEST_F(Pump, MinimisedWindowTakesNoSnapshotsHoldsNoKeysAndClearsAltTab) {
    press_key('K');
    pump_events();
    pump_events();  // K now held, no longer pressed
    fake.minimised = true;
    minimise_pending() = 1;
    press_key('M');
    fake.calls.clear();
    EXPECT_EQ(pump_events(), 0);
    EXPECT_EQ(minimise_pending(), 0);
    EXPECT_EQ(fake.count("keyboard"), 0);
    EXPECT_EQ(fake.count("topmost"), 0);
    EXPECT_EQ(fake.count("minimise"), 0);
    // K is still down on the keyboard, but a minimised window holds no keys.
    EXPECT_FALSE(key_held('K'));
    EXPECT_FALSE(key_pressed('K'));
    EXPECT_FALSE(key_held('M'));
    pump_events();
    EXPECT_FALSE(key_held('K'));

    // Restored: M went down while minimised and is still held, so it is
    // pressed now.
    fake.minimised = false;
    release_key('K');
    pump_events();
    EXPECT_TRUE(key_pressed('M'));
    EXPECT_FALSE(key_held('K'));
}

TEST_F(Pump, FocusLostLetsGoOfHeldKeysAndOfTheTopUntilActivatedAgain) {
    // Where the system reports the focus itself (a window manager's Alt+Tab).
    // The keyboard keeps reporting 4 down, as a stale snapshot would.
    press_key('4');
    pump_events();
    ASSERT_TRUE(key_held('4'));
    fake.messages.push_back({fake_message_kind::focus_lost});
    fake.calls.clear();
    pump_events();
    EXPECT_FALSE(key_held('4'));
    EXPECT_EQ(minimise_pending(), 1);
    EXPECT_EQ(fake.count("keyboard"), 0);
    EXPECT_EQ(fake.count("topmost"), 0);
    EXPECT_EQ(fake.count("drop topmost"), 1);  // given up with the focus, not at each pump
    EXPECT_EQ(fake.count("minimise"), 1);

    pump_events();  // not minimised yet: asked again, still not on top
    EXPECT_EQ(fake.count("minimise"), 2);
    fake.minimised = true;
    pump_events();
    EXPECT_EQ(minimise_pending(), 0);
    // Restored by the window manager but not yet active: no claim to the top.
    fake.minimised = false;
    pump_events();
    EXPECT_EQ(fake.count("topmost"), 0);
    EXPECT_EQ(fake.count("minimise"), 2);
    EXPECT_FALSE(key_held('4'));

    // Activated: on top again and reading the keyboard, where 4 is still down.
    fake.messages.push_back({fake_message_kind::focus_gained});
    pump_events();
    EXPECT_EQ(fake.count("topmost"), 1);
    EXPECT_EQ(fake.count("drop topmost"), 1);
    EXPECT_TRUE(key_pressed('4'));

    // Activated again before any minimising (no window manager to do it).
    fake.messages.push_back({fake_message_kind::focus_lost});
    pump_events();
    EXPECT_EQ(fake.count("minimise"), 3);
    fake.messages.push_back({fake_message_kind::focus_gained});
    pump_events();
    EXPECT_EQ(minimise_pending(), 0);
    EXPECT_EQ(fake.count("topmost"), 2);
    EXPECT_EQ(fake.count("minimise"), 3);
    EXPECT_TRUE(key_pressed('4'));
}

TEST_F(Pump, StepOrderOfOneFrame) {
    press_key('Z');
    pump_events();
    std::vector<std::string> expected = {"dispatch", "minimised?", "topmost", "keyboard"};
    EXPECT_EQ(fake.calls, expected);
}

TEST_F(Pump, AltTabMinimisesUntilTheWindowIsFoundMinimised) {
    struct {
        int alt_code;
    } sides[] = {{vk::alt}, {vk::lalt}, {vk::ralt}};
    for (const auto& side : sides) {
        reset_platform_state();
        press_key(side.alt_code);
        press_key(vk::tab);
        pump_events();
        EXPECT_EQ(minimise_pending(), 1) << side.alt_code;
        EXPECT_EQ(fake.count("minimise"), 1);
        EXPECT_EQ(fake.count("topmost"), 1);  // this frame's placement came before the snapshot

        // The window has not minimised yet: asked again, and not put on top.
        release_key(side.alt_code);
        release_key(vk::tab);
        pump_events();
        EXPECT_EQ(fake.count("minimise"), 2);
        EXPECT_EQ(fake.count("topmost"), 1);

        fake.minimised = true;
        pump_events();
        EXPECT_EQ(minimise_pending(), 0);

        fake.minimised = false;
        pump_events();
        EXPECT_EQ(fake.count("topmost"), 2);
        EXPECT_EQ(fake.count("minimise"), 2);
    }
}

TEST_F(Pump, TabOrAltAloneDoesNotMinimise) {
    press_key(vk::tab);
    pump_events();
    release_key(vk::tab);
    press_key(vk::lalt);
    pump_events();
    EXPECT_EQ(minimise_pending(), 0);
    EXPECT_EQ(fake.count("minimise"), 0);
    EXPECT_EQ(fake.count("topmost"), 2);
}

TEST_F(Pump, EitherSideSetsTheGenericModifier) {
    struct {
        int sided, generic;
    } cases[] = {{vk::lshift, vk::shift}, {vk::rshift, vk::shift}, {vk::lctrl, vk::ctrl},
                 {vk::rctrl, vk::ctrl},   {vk::lalt, vk::alt},     {vk::ralt, vk::alt}};
    for (const auto& c : cases) {
        reset_platform_state();
        press_key(c.sided);
        pump_events();
        EXPECT_TRUE(key_held(c.generic)) << c.sided;
        EXPECT_TRUE(key_pressed(c.generic)) << c.sided;
        for (int g : {vk::shift, vk::ctrl, vk::alt})
            if (g != c.generic) {
                EXPECT_FALSE(key_held(g)) << c.sided << " " << g;
            }
        release_key(c.sided);
        pump_events();
        EXPECT_FALSE(key_held(c.generic)) << c.sided;
    }
}

TEST_F(Pump, QuitMessageReturnsAtOnceWithoutASnapshot) {
    press_key('Q');
    queue_mouse(5, 6, 0);
    fake.messages.push_back({fake_message_kind::quit});
    queue_mouse(7, 8, 0);
    EXPECT_EQ(pump_events(), 1);
    EXPECT_EQ(quit_requested(), 1);
    EXPECT_EQ(mouse_x, 5);
    EXPECT_EQ(fake.messages.size(), 1u);  // left waiting
    EXPECT_EQ(fake.count("keyboard"), 0);
    EXPECT_EQ(fake.count("minimised?"), 0);
    EXPECT_FALSE(key_held('Q'));

    // The flag is never cleared: later pumps keep saying quit.
    fake.messages.clear();
    EXPECT_EQ(pump_events(), 1);
    EXPECT_TRUE(key_held('Q'));
}

TEST_F(Pump, CloseRequestReleasesTheContextAndQuitsAfterTheSnapshot) {
    fake.messages.push_back({fake_message_kind::close});
    press_key('A');
    EXPECT_EQ(pump_events(), 1);
    EXPECT_EQ(fake.count("release_context"), 1);
    EXPECT_TRUE(key_held('A'));
}

TEST_F(Pump, MouseLatchIgnoresButtonsUntilAllAreReleased) {
    using namespace mouse_button;
    struct {
        int x, y;
        uint32_t held;
        int buttons, latch;
    } messages[] = {
        {10, 20, left, 0, 1},                    // held at start: position only
        {11, 21, left | right | middle, 0, 1},   // still held
        {12, 22, 0, 0, 0},                       // released: latch gone
        {13, 23, left, 1, 0},                    // left
        {14, 24, right | middle, 18, 0},         // right and middle
        {15, 25, 0xFFEC, 0, 0},                  // no other bit is a button
        {0x1FFFF, 0x2ABCD, right, 2, 0},         // positions are kept as 16-bit words
        {-1, -2, right, 2, 0},
    };
    for (const auto& m : messages) {
        queue_mouse(m.x, m.y, m.held);
        pump_events();
        EXPECT_EQ(mouse_x, m.x & 0xFFFF);
        EXPECT_EQ(mouse_y, m.y & 0xFFFF);
        EXPECT_EQ(mouse_buttons, m.buttons) << m.held;
        EXPECT_EQ(mouse_latch(), m.latch) << m.held;
    }
}

TEST_F(Pump, WheelBitsLastOneFrameAndSurviveMouseMessages) {
    mouse_latch() = 0;
    struct {
        int steps;
        int bits;
    } cases[] = {{1, 4}, {-1, 8}, {3, 4}, {-2, 8}, {0, 0}};
    for (const auto& c : cases) {
        queue_wheel(c.steps);
        queue_mouse(1, 1, mouse_button::left);  // a button message after the wheel keeps the wheel bit
        pump_events();
        EXPECT_EQ(mouse_buttons, c.bits | 1) << c.steps;
        pump_events();
        EXPECT_EQ(mouse_buttons, 1) << c.steps;
    }
    queue_wheel(1);
    queue_wheel(-1);
    pump_events();
    EXPECT_EQ(mouse_buttons & 12, 12);
}

// The letter rule on the layouts it must serve, each given as the backend
// gives it: the Latin letter at each of the 26 letter positions of the US
// layout ('.' for none), and the keys held by position (a letter, or '-' for
// a key elsewhere) and the Latin letter each types ('.' for none).
TEST_F(Pump, LetterKeysFollowALatinLayoutAndKeepTheirPlaceOnAnother) {
    struct {
        const char* name;
        const char* layout;  // positions A..Z
        const char* keys;    // "<position><typed>" pairs
        const char* codes;   // the letter codes held
    } cases[] = {
        {"QWERTY", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "AA II QQ", "AIQ"},
        // French: A and Q, Z and W swapped; M beside L, off the letter positions.
        {"AZERTY", "QBCDEFGHIJKL.NOPARSTUVZXYW", "QA AQ -M M.", "AMQ"},
        // German: Y and Z swapped.
        {"QWERTZ", "ABCDEFGHIJKLMNOPQRSTUVWXZY", "YZ ZY", "YZ"},
        // Q, W, E and Z positions type punctuation; S, V, W and Z lie elsewhere.
        {"Dvorak", "AXJE.UIDCHTNMBRL.POYGK.QF.", "XQ -S -W Q.", "QSW"},
        // The dotless i at the I position types no I; the dotted i beside L does.
        {"Turkish-Q", "ABCDEFGH.JKLMNOPQRSTUVWXYZ", "I.", ""},
        {"Turkish-Q", "ABCDEFGH.JKLMNOPQRSTUVWXYZ", "-I AA", "AI"},
        {"Russian", "..........................", "Q. I. A.", "AIQ"},
        {"Greek", "..........................", "A. S. Q.", "AQS"},
        // No position told yet (a browser before its first key): the layout is followed.
        {"unknown", "??????????????????????????", "QA", "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_platform_state();
        for (int p = 0; p < 26; ++p) fake.layout[p] = c.layout[p] == '.' ? 0 : c.layout[p];
        for (const char* k = c.keys; *k; k += k[2] ? 3 : 2)
            fake.letters.push_back({k[0] == '-' ? -1 : k[0] - 'A', k[1] == '.' ? '\0' : k[1]});
        pump_events();
        std::string held;
        for (int code = 0; code < 256; ++code)
            if (key_held(code)) held += static_cast<char>(code);
        EXPECT_EQ(held, c.codes);
    }
}

// Scripted input: tick by tick, what the program sees of keys B and N and the mouse.
TEST_F(Pump, ScriptDrivesKeysAndMouseByTick) {
    const script_event script[] = {
        {0, script_action::down, 'B', 0, 0, 0},
        {1, script_action::mouse, 0, 100, 200, 1},   // latched: position only
        {2, script_action::press, 'N', 0, 0, 0},
        {2, script_action::mouse, 0, 101, 201, 0},
        {3, script_action::up, 'B', 0, 0, 0},
        {3, script_action::mouse, 0, 102, 202, 2},
        {5, script_action::press, 'N', 0, 0, 0},
        {6, script_action::down, 'N', 0, 0, 0},      // a press then a down keeps it held
        {8, script_action::down, vk::rshift, 0, 0, 0},
    };
    struct {
        bool b_held, b_pressed, n_held, n_pressed;
        int x, buttons;
    } ticks[] = {
        {true, true, false, false, 0, 0},     {true, false, false, false, 100, 0},
        {true, false, true, true, 101, 0},    {false, false, false, false, 102, 2},
        {false, false, false, false, 102, 2}, {false, false, true, true, 102, 2},
        {false, false, true, false, 102, 2},  {false, false, true, false, 102, 2},
    };
    press_key('B');  // the real keyboard is not read while a script is in use
    press_key('X');
    input_use_script(script, sizeof script / sizeof script[0]);
    EXPECT_EQ(input_tick(), 0u);
    for (uint32_t t = 0; t < sizeof ticks / sizeof ticks[0]; ++t) {
        pump_events();
        EXPECT_EQ(input_tick(), t + 1);
        EXPECT_EQ(key_held('B'), ticks[t].b_held) << "tick " << t;
        EXPECT_EQ(key_pressed('B'), ticks[t].b_pressed) << "tick " << t;
        EXPECT_EQ(key_held('N'), ticks[t].n_held) << "tick " << t;
        EXPECT_EQ(key_pressed('N'), ticks[t].n_pressed) << "tick " << t;
        EXPECT_EQ(mouse_x, ticks[t].x) << "tick " << t;
        EXPECT_EQ(mouse_buttons, ticks[t].buttons) << "tick " << t;
        EXPECT_FALSE(key_held('X'));
    }
    EXPECT_EQ(fake.count("keyboard"), 0);
    EXPECT_EQ(fake.count("topmost"), 8);
    pump_events();
    EXPECT_TRUE(key_held(vk::rshift));
    EXPECT_TRUE(key_held(vk::shift));
}

TEST_F(Pump, ScriptTicksCountEveryPumpAndKeepAltTabAndMinimising) {
    const script_event script[] = {
        {1, script_action::press, 'P', 0, 0, 0},   // while minimised: never seen
        {3, script_action::down, vk::lalt, 0, 0, 0},
        {3, script_action::down, vk::tab, 0, 0, 0},
    };
    input_use_script(script, 3);
    pump_events();
    fake.minimised = true;
    pump_events();
    fake.minimised = false;
    fake.messages.push_back({fake_message_kind::quit});
    EXPECT_EQ(pump_events(), 1);  // tick 2 ends early but still counts
    EXPECT_EQ(input_tick(), 3u);
    quit_requested() = 0;
    pump_events();
    EXPECT_FALSE(key_held('P'));
    EXPECT_TRUE(key_held(vk::alt));
    EXPECT_EQ(minimise_pending(), 1);
    EXPECT_EQ(fake.count("minimise"), 1);

    // Ending the script hands the keyboard back.
    input_use_script(nullptr, 0);
    press_key('R');
    pump_events();
    EXPECT_TRUE(key_held('R'));
    EXPECT_FALSE(key_held(vk::alt));
}

}  // namespace
