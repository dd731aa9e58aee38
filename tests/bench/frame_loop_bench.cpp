// The real frame loop's pacing and start-up, on the display SDL finds: a real X
// server when DISPLAY is set, otherwise the offscreen driver at 1920x1080 (or
// HALVEX_BENCH_SIZE=WxH). Every frame should last at least 12 ms; the counters
// give the spread of the measured frame times and the time from start-up to
// the first presented frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/frame_loop.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

void BM_FrameLoop(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        use_headless_display();
        int w = 1920, h = 1080;
        if (const char* size = std::getenv("HALVEX_BENCH_SIZE")) std::sscanf(size, "%dx%d", &w, &h);
        override_display_size(w, h);
    }
    double t_start = get_time();
    frame_state frame;
    if (!start_up(nullptr, start_options{}, frame)) {
        state.SkipWithError("no display");
        return;
    }
    run_frame(frame);
    double first_frame = get_time() - t_start;

    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        double t0 = get_time();
        run_frame(frame);
        double t1 = get_time();
        frames.push_back(t1 - t0);
        state.SetIterationTime(t1 - t0);
    }
    std::sort(frames.begin(), frames.end());
    auto at = [&](double q) { return frames[static_cast<size_t>(q * static_cast<double>(frames.size() - 1))] * 1e3; };
    state.counters["width"] = screen_width;
    state.counters["height"] = screen_height;
    state.counters["startup_to_first_frame_ms"] = first_frame * 1e3;
    state.counters["min_ms"] = at(0);
    state.counters["p05_ms"] = at(0.05);
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = at(1);
}
BENCHMARK(BM_FrameLoop)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
