// Whole frames of the program at 1920x1080 on the offscreen driver (Mesa's
// software GL), through the frame loop itself, for each way of showing the
// beam: the bare presentation, free space, lattice mode with the ring map, the
// phase-space panel, luminous sprites, and everything at once. The frame
// pacing runs on the virtual clock, so a figure is the drawing and simulation
// work alone, finished with glFinish.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/frame_loop.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

frame_state frame;

bool ready() {
    static bool opened = [] {
        static std::string folder = (std::filesystem::temp_directory_path() / "halvex-screens-bench").string();
        std::filesystem::create_directories(folder);
        use_headless_display();
        override_display_size(1920, 1080);
        start_options options;
        options.working_folder = folder.c_str();
        options.virtual_frame_seconds = 0.012;
        return start_up(nullptr, options, frame);
    }();
    return opened;
}

struct view_mode {
    bool lattice, phase_space, sprites;
};

void set_mode(const view_mode& m) {
    beam.lattice_mode = beam.previous_lattice_mode = m.lattice;
    beam.phase_space_graphs_on = m.phase_space;
    beam.luminous_particles_on = m.sprites;
    beam.fodo_mode = false;
}

// A fresh full beam, by the frame loop's own rule: an empty beam is
// regenerated at the start of the next frame.
void refill() {
    beam.count = 0;
    run_frame(frame);
}

void frames(benchmark::State& state, view_mode mode) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    set_mode(mode);
    refill();
    long particles = 0;
    for (auto _ : state) {
        run_frame(frame);
        glFinish();
        particles += beam.count;
        set_mode(mode);  // a mode key in the frame would not stay pressed
        if (beam.count < 9000) {
            state.PauseTiming();
            refill();
            state.ResumeTiming();
        }
    }
    state.counters["particles"] = benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
}

void bare(benchmark::State& state) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) present_frame();
}

}  // namespace

BENCHMARK(bare)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, free_space, view_mode{false, false, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, lattice_ring_map, view_mode{true, false, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, phase_space, view_mode{false, true, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, sprites, view_mode{false, false, true})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, all_at_once, view_mode{true, true, true})->Unit(benchmark::kMillisecond);
