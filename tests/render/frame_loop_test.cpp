// The frame loop as a whole: start-up, the first beam, the restart after a new
// beam, the step from the frame's time with slow motion and speed keys, the
// element-end cut in lattice mode, and quitting at the end of a frame. Each
// test is its own process (ctest runs them one by one), so each starts the
// program afresh, on the offscreen driver with scripted keys and the virtual
// clock in which every frame lasts exactly 12 ms.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/frame_loop.h"
#include "app/lattice.h"
#include "support/gfx_opengl/gfx_opengl.h"
#include "support/gfx_opengl/input_script.h"
#include "unit/scratch_folder.h"

namespace {

constexpr double frame_time = 0.012;

struct program : ::testing::Test {
    std::filesystem::path folder = make_scratch_folder("halvex_frame_loop_");
    std::filesystem::path old_dir = std::filesystem::current_path();
    std::string folder_name = folder.string();
    input_script script;

    void start(const char* keys) {
        script = parse_input_script(keys);
        ASSERT_EQ(script.error, "");
        use_headless_display();
        override_display_size(320, 240);
        use_virtual_clock(frame_time);
        input_use_script(script.events.data(), static_cast<uint32_t>(script.events.size()));
        working_folder = folder_name.c_str();
        ASSERT_TRUE(start_up(nullptr));
    }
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
