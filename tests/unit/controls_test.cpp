// Controls, driven through the real key snapshots: magnet keys and their
// cancelling, the solenoid read before the help screen, the drag, speed keys,
// the lattice and FODO rules, the highlight exchange, toggles and the scraper.
#include "app/controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/distributions.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/internal.h"
#include "support/gfx_opengl/window.h"

namespace {

// Drives the control functions by writing the key snapshots directly, then checks what they did to
// a beam_state. Each test sets keys with press or hold, calls the function under test and reads
// the beam back. A press is a key down now but up in the previous snapshot, which is what the
// toggles react to; a hold is down in both, which is enough for magnets, scraper and quit keys.
// The snapshots, the mouse and the screen width are globals, so SetUp puts them in a known state,
// and table-driven tests release all keys between cases.
class Controls : public ::testing::Test {
protected:
    std::vector<double> x, y, xp, yp, momentum;
    beam_state beam{};

    void SetUp() override {
        release_all();
        // Every particle gets its own values, with particle 0 at the origin and momentum 1, so a
        // test can tell which particle ended up where.
        for (int i = 0; i < max_particles; i++) {
            x.push_back(i * 1e-6);
            y.push_back(-i * 1e-6);
            xp.push_back(i * 1e-7);
            yp.push_back(-i * 1e-7);
            momentum.push_back(1 + i * 1e-6);
        }
        // The beam only points into the vectors. The addresses are taken after the last push_back,
        // since growth may move the storage; a later resize would leave them dangling.
        beam.x = x.data();
        beam.y = y.data();
        beam.xp = xp.data();
        beam.yp = yp.data();
        beam.momentum = momentum.data();
        beam.count = max_particles;
        beam.speed = 1.0;
        beam.scraper_position = 0.03;
        beam.distance = 5.0;
        screen_width = 1000;
        mouse_x = mouse_buttons = 0;
    }
    void TearDown() override { release_all(); }

    static void release_all() {
        std::memset(key_state(), 0, sizeof key_state());
        std::memset(prev_key_state(), 0, sizeof prev_key_state());
    }
    // Down now and up at the previous pump.
    static void press(int key) { key_state()[key] = 0x80; }
    // Down now and at the previous pump.
    static void hold(int key) { key_state()[key] = prev_key_state()[key] = 0x80; }
};

}  // namespace

// Each held key adds its fixed amount, and Left and Right act on the quadrupole by the same 2 as
// keys 4 and 5: 4 with Left gives 2 + 2 = 4, 4 with Right gives 2 - 2 = 0.
TEST_F(Controls, MagnetKeysAddUpAndOppositesCancel) {
    struct magnet_case {
        const char* what;
        std::vector<int> held;
        double dipole, quad, sext, oct;
    };
    const magnet_case cases[] = {
        {"none", {}, 0, 0, 0, 0},
        {"2", {'2'}, 1.0 / 30, 0, 0, 0},
        {"3", {'3'}, -1.0 / 30, 0, 0, 0},
        {"2 and 3", {'2', '3'}, 0, 0, 0, 0},
        {"4", {'4'}, 0, 2, 0, 0},
        {"5", {'5'}, 0, -2, 0, 0},
        {"4 and 5", {'4', '5'}, 0, 0, 0, 0},
        {"4 and Left", {'4', vk::left}, 0, 4, 0, 0},
        {"4 and Right", {'4', vk::right}, 0, 0, 0, 0},
        {"5 and Right", {'5', vk::right}, 0, -4, 0, 0},
        {"6", {'6'}, 0, 0, 30, 0},
        {"6 and 7", {'6', '7'}, 0, 0, 0, 0},
        {"7", {'7'}, 0, 0, -30, 0},
        {"8", {'8'}, 0, 0, 0, 900},
        {"9", {'9'}, 0, 0, 0, -900},
        {"everything", {'2', '4', '6', '8', vk::left}, 1.0 / 30, 4, 30, 900},
    };
    for (const magnet_case& c : cases) {
        SCOPED_TRACE(c.what);
        release_all();
        for (int key : c.held) hold(key);
        // A start value no case expects shows that the strengths are set afresh on each call, not
        // added to what was there.
        beam.dipole_kick = beam.quad_strength = beam.sextupole_strength = beam.octupole_strength = 7;
        read_magnet_keys(&beam, 0, 0);
        EXPECT_EQ(beam.dipole_kick, c.dipole);
        EXPECT_EQ(beam.quad_strength, c.quad);
        EXPECT_EQ(beam.sextupole_strength, c.sext);
        EXPECT_EQ(beam.octupole_strength, c.oct);
    }
}

// The work is split over two calls: read_magnet_keys notes O and 0 and clears the strength, and
// apply_toggle_keys later forms it from the noted keys. They must run in this order within a
// frame.
TEST_F(Controls, SolenoidIsReadWithTheMagnetsAndFormedWithTheToggles) {
    const struct {
        std::vector<int> held;
        double strength;
    } cases[] = {{{}, 0}, {{'O'}, 1}, {{'0'}, -1}, {{'O', '0'}, 0}};
    for (const auto& c : cases) {
        release_all();
        for (int key : c.held) hold(key);
        beam.solenoid_strength = 5;
        read_magnet_keys(&beam, 0, 0);
        EXPECT_EQ(beam.solenoid_strength, 0);  // zero until formed later in the frame
        // The help screen may pump events in between: the keys of step 3 count.
        release_all();
        // A decoy: were the live keys read here, the case holding only O would give -1 instead of
        // 1, and the case with no keys would give -1 instead of 0.
        hold('0');
        apply_toggle_keys(&beam);
        EXPECT_EQ(beam.solenoid_strength, c.strength);
    }
}

// The drag adds the leftward movement in pixels divided by the whole number of 250 px in the
// screen width. On 1000 px, 100 to 60 gives 40 / 4 = 10; on 1920 px the divisor is 7, not 7.68.
// Below 250 px it would be 0, so the drag is ignored. The button must be down both before and now.
TEST_F(Controls, TouchDragTunesTheQuadrupole) {
    struct drag_case {
        const char* what;
        int touch, width, previous_x, x, previous_buttons, buttons;
        double quad;
    };
    const drag_case cases[] = {
        {"drag left on 1000 px", 1, 1000, 100, 60, 1, 1, 10},
        {"drag right on 1920 px", 2, 1920, 60, 100, 1, 1, -40.0 / 7},
        {"no touch screen", 0, 1000, 100, 60, 1, 1, 0},
        {"button just went down", 1, 1000, 100, 60, 0, 1, 0},
        {"button released", 1, 1000, 100, 60, 1, 0, 0},
        {"250 px: divisor 1", 1, 250, 100, 60, 1, 1, 40},
        {"narrower than 250 px: ignored", 1, 249, 100, 60, 1, 1, 0},
    };
    for (const drag_case& c : cases) {
        SCOPED_TRACE(c.what);
        release_all();
        // Key 4 contributes 2 in every case, which shows that the drag is added to the keys'
        // strength and does not replace it.
        hold('4');
        beam.touch_screen = c.touch;
        screen_width = c.width;
        mouse_x = c.x;
        mouse_buttons = c.buttons;
        read_magnet_keys(&beam, c.previous_x, c.previous_buttons);
        EXPECT_DOUBLE_EQ(beam.quad_strength, 2 + c.quad);
    }
}

// Speed changes once per press: from 1.0 a plus gives 2.0 and a minus 0.5, while a key still down
// from the previous snapshot changes nothing.
TEST_F(Controls, KeypadAndMainRowPlusAndMinusChangeTheSpeed) {
    const struct {
        const char* what;
        int key;
        bool held_before;
        double speed;
    } cases[] = {
        {"keypad plus", vk::add, false, 2.0},
        {"keypad minus", vk::subtract, false, 0.5},
        {"keypad plus held on", vk::add, true, 1.0},
        {"main keyboard plus", vk::main_plus, false, 2.0},
        {"main keyboard minus", vk::main_minus, false, 0.5},
        {"main keyboard minus held on", vk::main_minus, true, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        release_all();
        c.held_before ? hold(c.key) : press(c.key);
        beam.speed = 1.0;
        apply_speed_keys(&beam);
        EXPECT_EQ(beam.speed, c.speed);
    }
}

TEST_F(Controls, LatticeAndFodoKeys) {
    struct mode_case {
        const char* what;
        bool lattice, fodo, key_i, key_f;
        double distance;
        bool next_lattice, fodo_after, fodo_beam_made;
        int count;
        double speed, quad_added;
    };
    const mode_case cases[] = {
        {"I in lattice mode", true, false, true, false, 5.0, false, false, false, max_particles, 1.0, 0},
        {"I outside", false, true, true, false, 1.4, true, false, false, max_particles, 4.0, 0},
        {"I and F outside", false, false, true, true, 5.0, false, true, true, max_particles, 4.0, 1.384},
        {"I and F outside, FODO already on", false, true, true, true, 5.0, false, true, true, max_particles, 4.0,
         1.384},
        {"I and F in lattice mode", true, false, true, true, 5.0, false, true, true, max_particles, 1.0, 1.384},
        {"F switches FODO on", false, false, false, true, 5.0, false, true, true, max_particles, 4.0, 1.384},
        {"F switches FODO off", false, true, false, true, 1.4, false, false, false, 0, 4.0, 0},
        {"F in lattice mode", true, false, false, true, 5.0, false, true, true, max_particles, 4.0, 1.384},
        {"no key in FODO mode", false, true, false, false, 1.4, false, true, false, max_particles, 4.0, -1.384},
        {"no key in lattice mode", true, false, false, false, 1.4, true, false, false, max_particles, 4.0, 0},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.what);
        release_all();
        if (c.key_i) press('I');
        if (c.key_f) press('F');
        beam.lattice_mode = c.lattice;
        beam.fodo_mode = c.fodo;
        beam.distance = c.distance;
        beam.speed = 4.0;
        beam.quad_strength = 2;
        beam.count = max_particles;
        beam.peak_luminosity = 123;
        x[0] = 1.0;  // a FODO beam overwrites it
        momentum[0] = 1.1;
        // Starts as the opposite of the current mode, so the rows without a key fail unless
        // apply_mode_keys writes it.
        bool next = !c.lattice;
        apply_mode_keys(&beam, &next);
        EXPECT_EQ(next, c.next_lattice);
        EXPECT_EQ(beam.fodo_mode, c.fodo_after);
        EXPECT_EQ(beam.count, c.count);
        EXPECT_EQ(beam.speed, c.speed);
        // The FODO contribution comes on top of the 2 already set: 3.384 in the rows that make a
        // new beam, which end at distance 0, and 0.616 in the row already running at 1.4.
        EXPECT_DOUBLE_EQ(beam.quad_strength, 2 + c.quad_added);
        // The 1.0 planted in x[0] serves as a marker: it survives unless a new beam was written
        // over it.
        EXPECT_EQ(x[0] != 1.0, c.fodo_beam_made);
        EXPECT_EQ(beam.distance, c.fodo_beam_made ? 0.0 : c.distance);
        EXPECT_EQ(momentum[0], 1.1);  // the FODO beam keeps the momenta
        EXPECT_EQ(beam.peak_luminosity, 123);
    }
}

// Repeats the generator's arithmetic beside the real one to predict which particle is picked, so a
// change to the generator or to the order of draws must be made here too.
TEST_F(Controls, HighlightSwapsADrawnParticleIntoPlaceZero) {
    const uint32_t seed = 777;
    reset_random(seed);
    uint32_t state = seed;
    auto draw = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<double>((state >> 16) & 0x7FFF);
    };
    double a = draw(), b = draw();
    // Two 15-bit draws form one fraction below 1, with b as the coarse part and a as the fine one.
    // Seed 777 draws 2575 and then 3391, so j lies about 0.1035 of the way through the beam.
    const auto j = static_cast<size_t>(std::floor(beam.count / 32768.0 * (a / 32768.0 + b)));
    // With j at 0 the swap would change nothing and the checks below would prove nothing.
    ASSERT_GT(j, 0u);
    double xj = x[j], mj = momentum[j];

    press('H');
    apply_toggle_keys(&beam);
    EXPECT_TRUE(beam.highlight_on);
    EXPECT_EQ(x[0], xj);
    EXPECT_EQ(momentum[0], mj);
    // Particle 0's starting values must now sit at j: the two were exchanged, not copied.
    EXPECT_EQ(x[j], 0.0);
    EXPECT_EQ(y[j], 0.0);
    EXPECT_EQ(momentum[j], 1.0);
    // Equal states mean that exactly these two draws were used up, so later random numbers are
    // unaffected by anything else.
    EXPECT_EQ(random_state(), state);

    // Off again without a draw.
    apply_toggle_keys(&beam);
    EXPECT_FALSE(beam.highlight_on);
    EXPECT_EQ(random_state(), state);

    // With one particle it stays where it is.
    beam.count = 1;
    x[0] = 0.5;
    apply_toggle_keys(&beam);
    EXPECT_TRUE(beam.highlight_on);
    EXPECT_EQ(x[0], 0.5);
}

// Each flag flips on a press and ignores a key that is merely held.
TEST_F(Controls, PressToggles) {
    struct toggle_case {
        int key;
        bool beam_state::*flag;
    };
    const toggle_case cases[] = {{'A', &beam_state::phase_space_graphs_on},
                                 {'L', &beam_state::luminous_particles_on},
                                 {'S', &beam_state::scraper_on},
                                 {'C', &beam_state::space_charge_on}};
    for (const toggle_case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.key));
        release_all();
        press(c.key);
        apply_toggle_keys(&beam);
        EXPECT_TRUE(beam.*c.flag);
        // Nothing pumps events in between, so the snapshots still show a fresh press and a second
        // call flips the flag back. In use, a pump has to come between calls, or one press would
        // toggle repeatedly.
        apply_toggle_keys(&beam);
        EXPECT_FALSE(beam.*c.flag);
        hold(c.key);
        apply_toggle_keys(&beam);
        EXPECT_FALSE(beam.*c.flag);
    }

    // Ctrl+S takes a screenshot instead of toggling the scraper.
    release_all();
    press('S');
    // S alone does not ask for a picture; Ctrl must be down as well.
    EXPECT_FALSE(screenshot_requested());
    hold(vk::ctrl);
    apply_toggle_keys(&beam);
    EXPECT_FALSE(beam.scraper_on);
    EXPECT_TRUE(screenshot_requested());
}

// One call moves the scraper by 0.0005 and clamps it to 0 to 0.07: 0.0002 would go to -0.0003 and
// stops at 0, and 0.0698 would go to 0.0703 and stops at 0.07.
TEST_F(Controls, ScraperMovesOnlyWhileOnAndStaysInRange) {
    hold(vk::left);
    move_scraper(&beam);
    EXPECT_EQ(beam.scraper_position, 0.03);

    beam.scraper_on = true;
    move_scraper(&beam);
    EXPECT_DOUBLE_EQ(beam.scraper_position, 0.0295);
    beam.scraper_position = 0.0002;
    move_scraper(&beam);
    EXPECT_EQ(beam.scraper_position, 0.0);

    release_all();
    hold(vk::right);
    beam.scraper_position = 0.0698;
    move_scraper(&beam);
    EXPECT_EQ(beam.scraper_position, 0.07);

    hold(vk::left);  // both: back, then forward again
    beam.scraper_position = 0.03;
    move_scraper(&beam);
    // Compared with a tolerance of a few rounding units, since subtracting and adding the step
    // need not restore the exact double.
    EXPECT_DOUBLE_EQ(beam.scraper_position, 0.03);
}

// Outside kiosk mode Escape or Q ends the program; in kiosk mode neither does,
// and only the whole operator's chord Ctrl+Alt+End.
TEST_F(Controls, QuitKeysAndTheKioskChord) {
    // Incomplete chords are listed so that each of the three keys is shown to be needed. Escape
    // still quits outside kiosk mode when Ctrl and Alt are down with it.
    struct {
        std::vector<int> held;
        bool quits, quits_in_kiosk;
    } cases[] = {
        {{}, false, false},
        {{vk::escape}, true, false},
        {{'Q'}, true, false},
        {{vk::ctrl, vk::alt, vk::end}, false, true},
        {{vk::ctrl, vk::end}, false, false},
        {{vk::alt, vk::end}, false, false},
        {{vk::ctrl, vk::alt}, false, false},
        {{vk::ctrl, vk::alt, vk::escape}, true, false},
    };
    for (const auto& c : cases) {
        release_all();
        for (int key : c.held) hold(key);
        // The message tests for an empty list first, because the first case holds no key and has
        // no held[0].
        EXPECT_EQ(quit_keys_held(false), c.quits) << c.held.size() << " keys, first " << (c.held.empty() ? 0 : c.held[0]);
        EXPECT_EQ(quit_keys_held(true), c.quits_in_kiosk) << c.held.size() << " keys, first " << (c.held.empty() ? 0 : c.held[0]);
    }
}

TEST_F(Controls, PauseOnAPressOfPauseOrB) {
    EXPECT_FALSE(pause_pressed());
    // Both are converted to int so that the braced list has a single element type.
    for (int key : {int(vk::pause), int('B')}) {
        release_all();
        press(key);
        EXPECT_TRUE(pause_pressed()) << key;
        hold(key);  // held since the pump before: no new press
        EXPECT_FALSE(pause_pressed()) << key;
    }
}
