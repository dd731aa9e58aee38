// The frame loop as a whole: start-up, the first beam, the restart after a new
// beam, the step from the frame's time with slow motion and speed keys, the
// element-end cut in lattice mode, entering lattice mode, leaving the help
// page, turning the FODO cell off, and quitting at the end of a frame. Each
// test is its own process (ctest runs them one by one), so each starts the
// program afresh, on the offscreen driver with scripted keys and the virtual
// clock in which every frame lasts exactly 12 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/frame_loop.h"
#include "app/lattice.h"
#include "app/views/readouts.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/input_script.h"
#include "support/gfx_opengl/internal.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"
#include "unit/scratch_folder.h"

namespace {

constexpr double frame_time = 0.012;

struct program : ::testing::Test {
    std::filesystem::path folder = make_scratch_folder("halvex_frame_loop_");
    std::filesystem::path old_dir = std::filesystem::current_path();
    std::string folder_name = folder.string();
    input_script script;
    std::vector<frame_capture> captures;
    frame_state state;

    void start(const char* keys) {
        script = parse_input_script(keys);
        ASSERT_EQ(script.error, "");
        use_headless_display();
        override_display_size(320, 240);
        input_use_script(script.events.data(), static_cast<uint32_t>(script.events.size()));
        start_options options;
        options.working_folder = folder_name.c_str();
        options.captures = captures;
        options.virtual_frame_seconds = frame_time;
        ASSERT_TRUE(start_up(nullptr, options, state));
    }
    // One call of the frame loop: true when the program is to end.
    bool run_frame() { return ::run_frame(state).quit; }
    ~program() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(folder);
    }
};

TEST_F(program, StartsWithTheResetBeamAndStepsByTheFrameTime) {
    start("");
    EXPECT_EQ(beam.count, 0);
    EXPECT_EQ(beam.step, 0.01);
    EXPECT_TRUE(std::filesystem::exists(folder / lattice_file_name));
    EXPECT_EQ(lattice_count, 48);

    EXPECT_FALSE(run_frame());
    EXPECT_EQ(beam.count, max_particles);
    EXPECT_EQ(beam.distance, frame_time);  // distance was 0: no restart, no 1e-6
    EXPECT_EQ(beam.step, frame_time);
    EXPECT_EQ(input_tick(), 2u);           // the start-up pump and the frame's own
    for (int i = 0; i < beam.count; i++) ASSERT_EQ(beam.momentum[i], 1.0);
    EXPECT_GE(beam.peak_luminosity, beam.luminosity);
    EXPECT_GT(beam.luminosity, 1e30);
}

TEST_F(program, NewBeamMidRunRestartsTheFrameWithOneMorePump) {
    start("3 press P\n");
    for (int f = 0; f < 3; f++) ASSERT_FALSE(run_frame());
    EXPECT_NEAR(beam.distance, 3 * frame_time, 1e-12);
    ASSERT_FALSE(run_frame());
    EXPECT_EQ(input_tick(), 6u);  // frame 3 pumped twice
    EXPECT_NEAR(beam.distance, 1e-6 + frame_time, 1e-12);
    EXPECT_EQ(beam.count, max_particles);
    for (int i = 0; i < beam.count; i++) {
        ASSERT_EQ(beam.xp[i], 0.0);  // a parallel beam
        ASSERT_EQ(beam.yp[i], 0.0);
    }
}

TEST_F(program, ShiftSlowsTheStepAndTheKeypadKeysChangeTheSpeed) {
    start(
        "1 down SHIFT\n"
        "2 up SHIFT\n"
        "3 press ADD\n"
        "5 press SUBTRACT\n"
        "7 press SUBTRACT\n"  // a press needs a frame with the key up before it
        "9 press 0x6B\n");
    struct {
        double step, speed;
    } expected[] = {{0.012, 1}, {0.012 * 0.2, 1}, {0.012, 1}, {0.024, 2}, {0.024, 2},
                    {0.012, 1}, {0.012, 1},       {0.006, 0.5}, {0.006, 0.5}, {0.012, 1}};
    for (const auto& e : expected) {
        ASSERT_FALSE(run_frame());
        EXPECT_NEAR(beam.step, e.step, 1e-12);
        EXPECT_EQ(beam.speed, e.speed);
    }
}

TEST_F(program, LatticeStepsNeverRunPastTheEndOfTheirElement) {
    // Lattice mode from frame 2 on, then the speed doubled ten times.
    std::string keys = "1 press I\n";
    for (int t = 10; t < 30; t += 2) keys += std::to_string(t) + " press ADD\n";
    start(keys.c_str());
    std::vector<int> components;
    for (int f = 0; f < 200; f++) {
        ASSERT_FALSE(run_frame());
        if (!beam.lattice_mode || beam.component < 0) continue;
        ASSERT_LE(beam.step, beam.component_remaining + 1e-6 + 1e-12) << "frame " << f;
        if (components.empty() || components.back() != beam.component) components.push_back(beam.component);
    }
    EXPECT_EQ(beam.speed, 1024);
    // At 12 m a frame every element is still entered by a step of its own.
    ASSERT_GT(components.size(), 48u);
    for (size_t i = 1; i < components.size(); i++)
        EXPECT_EQ(components[i], (components[i - 1] + 1) % lattice_count) << "after element " << components[i - 1];
}

// The largest and smallest of x^2/sx^2 + xp^2/sxp^2 + y^2/sy^2 + yp^2/syp^2
// over the live particles: a K-V beam lies on the sphere where it is 1, a
// uniformly filled one inside it.
struct normalised_radii {
    double low = 1e300, high = 0;
};
normalised_radii radii(double sx, double sxp, double sy, double syp) {
    normalised_radii r;
    for (int i = 0; i < beam.count; i++) {
        double s = std::pow(beam.x[i] / sx, 2) + std::pow(beam.xp[i] / sxp, 2) + std::pow(beam.y[i] / sy, 2) +
                   std::pow(beam.yp[i] / syp, 2);
        r.low = std::min(r.low, s);
        r.high = std::max(r.high, s);
    }
    return r;
}

// Runs frames up to and including the one numbered n. A frame is numbered by
// the pump whose key state it starts with, so it starts when n + 1 pumps have
// been made and ends with at least one more.
void run_through_frame(frame_state& state, uint32_t n) {
    for (int i = 0; i < 1000 && input_tick() < n + 2; i++) ASSERT_FALSE(run_frame(state).quit);
    ASSERT_GE(input_tick(), n + 2);
}

TEST_F(program, EnteringLatticeModeMakesTheRingMatchedKvBeamOnce) {
    // A parallel beam squeezed through a line focus first: particles lost and
    // a peak a hundred times what the new beam makes.
    start("1 press P\n3 down 4\n100 up 4\n105 press I\n");
    run_through_frame(state, 105);
    ASSERT_TRUE(beam.lattice_mode);  // from the end of the frame that saw I
    ASSERT_LT(beam.count, max_particles);
    const double old_peak = beam.peak_luminosity;

    // The first lattice frame makes the beam, pumps once more and starts
    // over from 1e-6 m; one 12 ms step follows.
    const uint32_t before = input_tick();
    ASSERT_FALSE(run_frame());
    EXPECT_EQ(input_tick(), before + 2);
    EXPECT_EQ(beam.count, max_particles);
    EXPECT_NEAR(beam.distance, 1e-6 + frame_time, 1e-12);
    EXPECT_EQ(beam.component, 0);
    EXPECT_EQ(beam.peak_luminosity, beam.luminosity);  // the peak started afresh
    EXPECT_LT(beam.peak_luminosity, old_peak / 100);
    // A K-V beam in the ring's matched sizes, moved by one short step.
    normalised_radii r = radii(0.0323835344, 0.002313357742, 0.02434880285, 0.004573547238);
    EXPECT_GT(r.low, 0.98);
    EXPECT_LT(r.high, 1.02);

    // Once: the next frame goes on with the same beam.
    const double x0 = beam.x[0], distance = beam.distance;
    ASSERT_FALSE(run_frame());
    EXPECT_EQ(input_tick(), before + 3);
    EXPECT_NEAR(beam.distance, distance + frame_time, 1e-12);
    EXPECT_NEAR(beam.x[0], x0, 1e-4);
    EXPECT_EQ(beam.count, max_particles);
}

// Pixels of a 24-bit capture in one of the pure colours text is drawn in, at
// any coverage of the filtered text: lit (64 or more) in the channels the
// colour has, dark in the others. The colour is 0xRRGGBB of 0s and FFs.
int text_pixels(const std::filesystem::path& bmp, int colour) {
    std::ifstream in(bmp, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54) return -1;
    const bool wanted[3] = {(colour & 0xFF) != 0, (colour & 0xFF00) != 0, (colour & 0xFF0000) != 0};  // B, G, R
    int n = 0;
    for (size_t p = 54; p + 2 < b.size(); p += 3) {
        bool match = true;
        for (size_t c = 0; c < 3; c++) match = match && (wanted[c] ? b[p + c] >= 64 : b[p + c] == 0);
        n += match;
    }
    return n;
}

// A clock that runs a second per pump (and a millisecond per reading, so the
// frame pacing wait ends): a frame's step shows which pump its t0 was read after.
double pump_clock() {
    static uint64_t readings = 0;
    return input_tick() + 0.001 * static_cast<double>(++readings);
}

// Calls of the frame loop until one finishes its frame (at most limit): the
// pumps made by the end of each call, and the paths captured in them.
struct calls {
    std::vector<uint32_t> ticks;
    std::vector<std::string> captured;
    frame_result last;
};
calls run_until_finished(frame_state& state, size_t limit = 20) {
    calls c;
    do {
        c.last = run_frame(state);
        c.ticks.push_back(input_tick());
        if (c.last.captured_path) c.captured.push_back(c.last.captured_path);
    } while (!c.last.finished && !c.last.quit && c.ticks.size() < limit);
    return c;
}

using ticks = std::vector<uint32_t>;

TEST_F(program, SpaceLeavesTheHelpPageWithTheResetBeamAndAFreshStart) {
    std::string page = (folder / "frame3.bmp").string();
    captures = {{3, page.c_str()}};
    start("1 press P\n3 press F1\n6 down SPACE\n8 up SPACE\n");
    get_time = pump_clock;
    run_through_frame(state, 1);
    for (int i = 0; i < beam.count; i++) ASSERT_EQ(beam.xp[i], 0.0);  // the parallel beam

    // Frame 3 opens the page; each call then pumps once until Space is held
    // at 6, and the call that sees it finishes the frame: the restart's pump
    // 7 and the frame's own, 8. A capture asked of the frame shows the page,
    // its key list in cyan, and is taken once.
    ASSERT_EQ(input_tick(), 4u);
    calls c = run_until_finished(state);
    EXPECT_EQ(c.ticks, (ticks{5, 6, 7, 9}));
    EXPECT_EQ(c.last.frame, 3);
    EXPECT_FALSE(c.last.quit);
    EXPECT_EQ(state.shown, screen::playing);
    EXPECT_EQ(c.captured, std::vector<std::string>{page});
    EXPECT_GT(text_pixels(page, 0x00FFFF), 500);
    // The reset beam: uniform in the 4-ball of 0.05 m and 1/1500 rad (angles
    // untouched by the drift), not the parallel one.
    normalised_radii r = radii(0.05, 1.0 / 1500, 0.05, 1.0 / 1500);
    EXPECT_LT(r.high, 1.0001);
    EXPECT_LT(r.low, 0.1);
    EXPECT_EQ(beam.count, max_particles);
    // t0 read after the restart's pump: one frame's step, not the seconds
    // the page was open.
    EXPECT_GE(beam.step, frame_time);
    EXPECT_LT(beam.step, 0.1);
    EXPECT_DOUBLE_EQ(beam.distance, 1e-6 + beam.step);
}

TEST_F(program, FTurningTheFodoCellOffShowsTheFullLossThenTheResetBeam) {
    std::string off = (folder / "frame6.bmp").string(), reset = (folder / "frame7.bmp").string();
    captures = {{6, off.c_str()}, {7, reset.c_str()}};
    start("2 press F\n6 press F\n");
    run_through_frame(state, 5);
    ASSERT_TRUE(beam.fodo_mode);
    ASSERT_EQ(beam.count, max_particles);

    // The frame that turns it off empties the beam and shows the loss of all of it.
    ASSERT_FALSE(run_frame());
    EXPECT_FALSE(beam.fodo_mode);
    EXPECT_EQ(beam.count, 0);
    EXPECT_EQ(beam.mean_x2, 0);
    EXPECT_EQ(beam.mean_y2, 0);
    char loss[readout_text_size];
    format_loss_text(loss, beam.count);
    EXPECT_STREQ(loss, "BEAM LOSS: 100.00%");
    EXPECT_GT(text_pixels(off, 0xFF0000), 20);

    // The next frame makes the reset beam, pumping once more to start over.
    const uint32_t tick = input_tick();
    ASSERT_FALSE(run_frame());
    EXPECT_EQ(input_tick(), tick + 2);
    EXPECT_EQ(beam.count, max_particles);
    EXPECT_NEAR(beam.distance, 1e-6 + frame_time, 1e-12);
    normalised_radii r = radii(0.05, 1.0 / 1500, 0.05, 1.0 / 1500);
    EXPECT_LT(r.high, 1.0001);
    EXPECT_LT(r.low, 0.1);
    EXPECT_EQ(text_pixels(reset, 0xFF0000), 0);  // no loss line over a whole beam
}

TEST_F(program, HelpPageStaysWhileF1IsHeldEvenWithSpaceHeldToo) {
    // F1 held from 3 to 9, Space held from 5 on: the page waits through all
    // of it, one pump a call, and closes at the first call that finds F1 up
    // with Space held, which pumps no more for the page. Space held since
    // before is no press: no new beam, no restart.
    start("3 down F1\n5 down SPACE\n9 up F1\n");
    run_through_frame(state, 2);
    calls c = run_until_finished(state);
    EXPECT_EQ(c.ticks, (ticks{5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(c.last.frame, 3);
    EXPECT_EQ(state.shown, screen::playing);
    EXPECT_TRUE(key_held(vk::space));
}

TEST_F(program, ClosingTheWindowEndsTheHelpPageAndTheProgramAtTheEndOfThatFrame) {
    start("3 press F1\n");
    run_through_frame(state, 2);
    frame_result opened = ::run_frame(state);
    ASSERT_EQ(state.shown, screen::help_until_f1_up);
    EXPECT_FALSE(opened.finished);
    quit_requested() = 1;  // as the close sequence leaves it
    // The wait's next pump hears it and takes the page down; the call after
    // that finishes the frame that opened the page, and the program ends.
    frame_result waited = ::run_frame(state);
    EXPECT_FALSE(waited.quit);
    EXPECT_EQ(state.shown, screen::help_left);
    const uint32_t tick = input_tick();
    frame_result last = ::run_frame(state);
    EXPECT_TRUE(last.finished);
    EXPECT_TRUE(last.quit);
    EXPECT_EQ(last.frame, 3);
    EXPECT_EQ(input_tick(), tick + 1);
    quit_requested() = 0;
}

TEST_F(program, HelpPageIsDrawnAgainAtANewSize) {
    start("3 press F1\n");
    run_through_frame(state, 2);
    ::run_frame(state);
    ASSERT_EQ(state.page_width, 320);
    set_viewport(200, 150);  // as a size change dispatched by a pump leaves it
    ::run_frame(state);
    EXPECT_EQ(state.shown, screen::help_until_space);
    EXPECT_EQ(state.page_width, 200);
    EXPECT_EQ(state.page_height, 150);
    set_viewport(320, 240);
}

TEST_F(program, EscapeOrQHeldEndsTheFrameThatSeesThem) {
    start("2 down ESCAPE\n");
    EXPECT_FALSE(run_frame());
    EXPECT_TRUE(run_frame());  // the pump that ends frame 1 is tick 2
}

TEST_F(program, QEndsItToo) {
    start("1 press Q\n");
    EXPECT_TRUE(run_frame());
}

}  // namespace

TEST_F(program, AFingerOnResetMakesANewBeamItDoesNotDragButAFingerElsewhereDrags) {
    start("");
    beam.touch_screen = 1;
    run_through_frame(state, 2);
    int bx = -1, by = -1;
    for (int y = 0; y < screen_height && bx < 0; y++)
        for (int x = 0; x < screen_width && bx < 0; x++)
            if (on_reset_button(x, y)) bx = x, by = y;
    ASSERT_GE(bx, 0) << "no Reset button on the touch screen";
    const int cx = screen_width / 2, cy = screen_height / 2;
    ASSERT_NE(bx, cx);

    // The finger lands on Reset; while it is down the pointer is reported at
    // the screen's centre, where the program moves it (a browser reports that
    // move with the finger's buttons), then at the finger again, on and off
    // the button, until it lifts. The tap makes a new beam; none of those
    // reports is a drag. A finger that then lands elsewhere drags as before.
    char keys[256];
    std::snprintf(keys, sizeof keys,
                  "1 mouse 10 10 0\n3 mouse %d %d 1\n5 mouse %d %d 1\n7 mouse %d %d 1\n9 mouse %d %d 1\n"
                  "11 mouse %d %d 0\n13 mouse 40 200 1\n15 mouse 30 200 1\n",
                  bx, by, cx, cy, bx, by, bx + 3, by + 40, bx + 3, by + 40);
    script = parse_input_script(keys);
    ASSERT_EQ(script.error, "");
    input_use_script(script.events.data(), static_cast<uint32_t>(script.events.size()));
    bool emptied = false;
    while (input_tick() < 12) {
        ASSERT_FALSE(run_frame());
        emptied = emptied || beam.count == 0;
        EXPECT_EQ(beam.quad_strength, 0.0) << "a drag after the tap on Reset, at tick " << input_tick();
    }
    EXPECT_TRUE(emptied);
    double dragged = 0;
    while (input_tick() < 18) {
        ASSERT_FALSE(run_frame());
        dragged += beam.quad_strength;
    }
    EXPECT_DOUBLE_EQ(dragged, 10.0 / (screen_width / 250));
}
