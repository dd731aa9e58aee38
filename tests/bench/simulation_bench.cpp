// The simulation's hot paths: the transport step with every magnet and a bend,
// space charge, beam generation of each kind, the collision products' pairwise
// pass at several list sizes, and one whole frame of simulation work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/collisions.h"
#include "app/distributions.h"
#include "app/lattice.h"
#include "app/transport.h"

namespace {

struct bench_beam {
    std::vector<double> x, y, xp, yp, momentum;
    beam_state beam{};
    bench_beam() : x(max_particles), y(max_particles), xp(max_particles), yp(max_particles), momentum(max_particles) {
        beam.x = x.data();
        beam.y = y.data();
        beam.xp = xp.data();
        beam.yp = yp.data();
        beam.momentum = momentum.data();
        beam.momentum_spread = 0.15;
        beam.step = 0.01;
        beam.peak_luminosity = 1e-6;
        init_collision_products(&beam.collision_products);
        refill();
    }
    ~bench_beam() { std::free(beam.collision_products.data); }
    void refill() {
        generate_beam(&beam, dist_waterbag);
        beam.count = max_particles;
    }
    // Every magnet on, inside a combined-function bend of the built-in lattice.
    void all_magnets() {
        read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
        beam.dipole_kick = 1.0 / 30;
        beam.quad_strength = 2;
        beam.sextupole_strength = 30;
        beam.octupole_strength = 900;
        beam.solenoid_strength = 1;
        beam.bend_active = true;
        beam.component = 44;
        beam.scraper_on = true;
        beam.scraper_position = 0.07;
    }
};

// Tiny steps keep the beam inside the pipe, so every iteration moves 10000 particles.
void BM_track_step(benchmark::State& state) {
    bench_beam b;
    b.all_magnets();
    b.beam.step = 1e-9;
    for (auto _ : state) {
        track_step(&b.beam);
        benchmark::DoNotOptimize(b.beam.mean_x2);
    }
    state.counters["particles"] = b.beam.count;
}
BENCHMARK(BM_track_step)->Unit(benchmark::kMicrosecond);

void BM_space_charge(benchmark::State& state) {
    bench_beam b;
    b.beam.step = 1e-9;
    for (auto _ : state) {
        apply_space_charge(&b.beam);
        benchmark::DoNotOptimize(b.xp.data());
    }
}
BENCHMARK(BM_space_charge)->Unit(benchmark::kMicrosecond);

void BM_generate_beam(benchmark::State& state) {
    bench_beam b;
    auto kind = static_cast<beam_kind>(state.range(0));
    for (auto _ : state) {
        generate_beam(&b.beam, kind);
        benchmark::DoNotOptimize(b.x.data());
    }
    const char* names[] = {"parallel", "kv", "waterbag", "gaussian", "reset"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_generate_beam)->DenseRange(dist_parallel, dist_reset)->Unit(benchmark::kMicrosecond);

void BM_fodo_beam(benchmark::State& state) {
    bench_beam b;
    for (auto _ : state) {
        fodo_beam(&b.beam);
        benchmark::DoNotOptimize(b.x.data());
    }
}
BENCHMARK(BM_fodo_beam)->Unit(benchmark::kMicrosecond);

// The products as spawned, at rest; a zero time step keeps them where they are
// so every iteration does the same work.
void BM_collision_pairs(benchmark::State& state) {
    growable_array list;
    init_collision_products(&list);
    auto n = static_cast<uint32_t>(state.range(0));
    reset_random(1);
    while (list.count < n) {
        for (int m = 3; m >= 1 && list.count < n; m--) {
            collision_product p{10 * gaussian_radius(), 10 * gaussian_radius(), 0, 0, m % 3};
            array_append(&list, &p);
        }
    }
    for (auto _ : state) {
        interact_collision_products(static_cast<collision_product*>(list.data), list.count, 0.0);
        benchmark::ClobberMemory();
    }
    state.counters["pairs"] = static_cast<double>(n) * (n - 1) / 2;
    std::free(list.data);
}
BENCHMARK(BM_collision_pairs)->Arg(250)->Arg(500)->Arg(800)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Steps 13, 14, 20 and 22 of a frame on a full beam with space charge on and
// every magnet in a bend. Argument 1 squeezes the beam a thousandfold, so the
// luminosity reaches the per-frame clamp and every frame spawns the most
// products; the list is emptied each frame, as a beam reset would, so it does
// not fill up across iterations.
void BM_simulation_frame(benchmark::State& state) {
    bench_beam b;
    b.all_magnets();
    b.beam.step = 1e-9;
    b.beam.space_charge_on = true;
    if (state.range(0)) {
        for (size_t i = 0; i < b.x.size(); i++) b.x[i] *= 1e-3, b.y[i] *= 1e-3;
    }
    for (auto _ : state) {
        apply_space_charge(&b.beam);
        track_step(&b.beam);
        update_luminosity(&b.beam);
        spawn_collisions(&b.beam.collision_products, collision_count(b.beam.luminosity));
        array_clear(&b.beam.collision_products);
    }
    state.counters["particles"] = b.beam.count;
    state.counters["k"] = collision_count(b.beam.luminosity);
}
BENCHMARK(BM_simulation_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
