// Frame costs of the beam view at 1920 x 1080 under the offscreen driver: a
// bare frame (clear and swap), 10000 particles as points and as luminous
// sprites, and the collision pass over the largest list the simulation keeps.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "app/collisions.h"
#include "app/views/beam_view.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

void ensure_window() {
    static bool open = [] {
        use_headless_display();
        override_display_size(1920, 1080);
        open_window("bench", nullptr);
        view_aspect = screen_width * 0.15 / screen_height;
        view_centre_x = screen_width / 2;
        view_centre_y = screen_height / 2;
        view_scale = screen_width / view_aspect;
        return true;
    }();
    (void)open;
}

// A full beam: a round Gaussian of 1 cm with small angles and a momentum spread.
struct full_beam {
    std::vector<double> x, y, xp, yp, momentum;
    beam_state beam{};
    full_beam() : x(max_particles), y(max_particles), xp(max_particles), yp(max_particles), momentum(max_particles) {
        std::mt19937 random(7);
        std::normal_distribution<double> position(0, 0.01), angle(0, 0.002);
        std::uniform_real_distribution<double> spread(0.85, 1.15);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = position(random), y[i] = position(random), xp[i] = angle(random), yp[i] = angle(random),
            momentum[i] = spread(random);
        beam.x = x.data(), beam.y = y.data(), beam.xp = xp.data(), beam.yp = yp.data();
        beam.momentum = momentum.data();
        beam.count = max_particles;
        beam.step = 0.01;
    }
};

void bare_frame(benchmark::State& state) {
    ensure_window();
    for (auto _ : state) present_frame();
}
BENCHMARK(bare_frame)->Unit(benchmark::kMillisecond);

// Arguments: luminous sprites (0/1), momentum spread (0/1).
void beam_frame(benchmark::State& state) {
    ensure_window();
    static unsigned sprite = make_sprite_texture();
    full_beam b;
    b.beam.luminous_particles_on = state.range(0) != 0;
    b.beam.momentum_spread = state.range(1) ? 0.15 : 0;
    for (auto _ : state) {
        draw_aperture(static_cast<float>(view_centre_y), 0.07f, static_cast<float>(view_scale));
        draw_beam_view(&b.beam, sprite);
        present_frame();
    }
}
BENCHMARK(beam_frame)->ArgNames({"sprites", "spread"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

double frozen_clock() { return 5.0; }

// The collision list at its bound, a Gaussian cloud of 150 pixels; the clock
// stands still so the list stays the same from pass to pass (d = 0 costs the
// same arithmetic as any other d).
void fill_collision_list(growable_array* list) {
    init_collision_products(list);
    std::mt19937 random(11);
    std::normal_distribution<double> position(0, 150);
    for (uint32_t m = 0; m < max_collision_products; ++m) {
        collision_product p{position(random), position(random), 0, 0, static_cast<int>(m % 3)};
        array_append(list, &p);
    }
}

void collision_pass(benchmark::State& state) {
    ensure_window();
    double (*saved_clock)() = get_time;
    get_time = frozen_clock;
    growable_array list{};
    fill_collision_list(&list);
    for (auto _ : state) {
        draw_collision_products(&list);
        glFinish();
    }
    state.counters["products"] = list.count;
    get_time = saved_clock;
}
BENCHMARK(collision_pass)->Unit(benchmark::kMillisecond);

void collision_forces_only(benchmark::State& state) {
    growable_array list{};
    fill_collision_list(&list);
    for (auto _ : state) {
        interact_collision_products(static_cast<collision_product*>(list.data), list.count, 0.0);
        benchmark::ClobberMemory();
    }
    state.counters["products"] = list.count;
}
BENCHMARK(collision_forces_only)->Unit(benchmark::kMillisecond);

}  // namespace
