// Whole frames at 3840x2160 on the offscreen driver (Mesa's software GL),
// through the frame loop, drawn at a scale of 1 (3840x2160 logical pixels)
// and of 2 (1920x1080 logical pixels, each 2x2 device pixels): the bare beam
// in free space, and everything at once (the ring map, the phase-space
// panel, luminous sprites). The pacing runs on the virtual clock, so a figure
// is the drawing and simulation work alone, finished with glFinish.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/frame_loop.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

frame_state frame;

constexpr int drawable_w = 3840, drawable_h = 2160;

bool ready() {
    static bool opened = [] {
        static std::string folder = (std::filesystem::temp_directory_path() / "halvex-scale-bench").string();
        std::filesystem::create_directories(folder);
        use_headless_display();
        override_display_size(drawable_w, drawable_h);
        start_options options;
        options.working_folder = folder.c_str();
        options.virtual_frame_seconds = 0.012;
        return start_up(nullptr, options, frame);
    }();
    return opened;
}

void set_mode(bool everything) {
    beam.lattice_mode = beam.previous_lattice_mode = everything;
    beam.phase_space_graphs_on = everything;
    beam.luminous_particles_on = everything;
    beam.fodo_mode = false;
}

// A fresh full beam, by the frame loop's own rule: an empty beam is
// regenerated at the start of the next frame.
void refill(bool everything) {
    beam.count = 0;
    run_frame(frame);
    set_mode(everything);
}

void frames(benchmark::State& state, bool everything) {
    if (!ready()) {
        state.SkipWithError("no window");
        return;
    }
    const int k = static_cast<int>(state.range(0));
    override_scale(k);
    set_viewport(drawable_w, drawable_h);
    if (screen_scale != k) {
        state.SkipWithError("the scale was not taken");
        return;
    }
    set_mode(everything);
    refill(everything);
    for (auto _ : state) {
        run_frame(frame);
        glFinish();
        set_mode(everything);  // a mode key in the frame would not stay pressed
        if (beam.count < 9000) {
            state.PauseTiming();
            refill(everything);
            state.ResumeTiming();
        }
    }
    state.counters["scale"] = k;
    state.counters["logical_height"] = screen_height;
}

void free_space(benchmark::State& state) { frames(state, false); }
void everything(benchmark::State& state) { frames(state, true); }

}  // namespace

BENCHMARK(free_space)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(everything)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
