// Particle transport: the FODO cell's quadrupole, the linear space-charge kick,
// and the thin-kick step (magnet kick, bend focusing, drift, loss) that
// advances the live particles, removes the lost ones and measures the beam.
// Each effect is one pass over the flat particle arrays.
#include "transport.h"

#include <cmath>

#include "lattice.h"

constexpr double fodo_cell_length = 3.0;
constexpr double fodo_quad_strength = 1.384;
constexpr double space_charge_constant = 0.0005;
constexpr double aperture_limit = aperture_radius * aperture_radius;

void add_fodo_quadrupole(beam_state* beam) {
    // Quarter-metre slots of the 3 m cell: focusing quadrupole at 0 (slots 11
    // and 0), defocusing at 1.5 m (slots 5 and 6), drifts between.
    double r = std::fmod(beam->distance, fodo_cell_length);
    auto slot = static_cast<int>(std::floor(4 * r));
    if (slot == 0 || slot == 11) beam->quad_strength += fodo_quad_strength;
    else if (slot == 5 || slot == 6) beam->quad_strength -= fodo_quad_strength;
}

double largest_magnitude(const double* v, int count) {
    double largest = 0;
    for (int i = 0; i < count; i++) {
        double magnitude = std::fabs(v[i]);
        largest = magnitude > largest ? magnitude : largest;
    }
    return largest;
}

// The field of a uniformly filled ellipse of the beam's extents. A plane with
// zero extent has no field to speak of, so its kick is skipped.
void apply_space_charge(beam_state* beam) {
    int n = beam->count;
    double a = largest_magnitude(beam->x, n);
    double b = largest_magnitude(beam->y, n);
    if (a + b == 0) return;
    double k = space_charge_constant / (a + b);
    double ds = beam->step;
    const double* p = beam->momentum;
    if (a > 0) {
        double inv_a = 1 / a;
        for (int i = 0; i < n; i++) beam->xp[i] += beam->x[i] * ds * inv_a * k / p[i];
    }
    if (b > 0) {
        double inv_b = 1 / b;
        for (int i = 0; i < n; i++) beam->yp[i] += beam->y[i] * ds * inv_b * k / p[i];
    }
}

// Dipole, quadrupole, sextupole, octupole and solenoid together; the vertical
// force sees the horizontal angle after its kick.
static void magnet_kick(beam_state* beam) {
    const double k = beam->quad_strength, d = beam->dipole_kick, s = beam->sextupole_strength;
    const double o = beam->octupole_strength, b = beam->solenoid_strength, ds = beam->step;
    double* __restrict xp = beam->xp;
    double* __restrict yp = beam->yp;
    const double* __restrict x = beam->x;
    const double* __restrict y = beam->y;
    const double* __restrict p = beam->momentum;
    for (int i = 0; i < beam->count; i++) {
        double xi = x[i], yi = y[i];
        double fx = k * xi + d - b * yp[i] + s * (xi * xi - yi * yi) + o * (xi * xi * xi - 3 * xi * yi * yi);
        xp[i] = xp[i] - fx * ds / p[i];
        double fy = o * (3 * xi * xi * yi - yi * yi * yi) + (2 * s * xi + k) * yi - b * xp[i];
        yp[i] = yp[i] + fy * ds / p[i];
    }
}

// Weak horizontal focusing of a bending magnet of radius rho.
static void bend_kick(beam_state* beam, double rho) {
    const double focus = beam->step / (rho * rho);
    double* __restrict xp = beam->xp;
    const double* __restrict x = beam->x;
    const double* __restrict p = beam->momentum;
    for (int i = 0; i < beam->count; i++) xp[i] = xp[i] - focus * x[i] / p[i];
}

static void drift(beam_state* beam) {
    const double ds = beam->step;
    for (int i = 0; i < beam->count; i++) {
        beam->x[i] += beam->xp[i] * ds;
        beam->y[i] += beam->yp[i] * ds;
    }
}

// Outside the pipe, past the scraper, or no longer a finite position (the
// negated test is what catches NaN).
static bool is_lost(const beam_state* beam, int i) {
    double x = beam->x[i], y = beam->y[i];
    if (!(x * x + y * y <= aperture_limit)) return true;
    return beam->scraper_on && x > beam->scraper_position;
}

// A lost particle is replaced by the last live one, which is then tested in its
// place. Particle 0 is the highlighted one, so losing it ends the highlight.
static void remove_lost(beam_state* beam) {
    int i = 0;
    while (i < beam->count) {
        if (!is_lost(beam, i)) {
            i++;
            continue;
        }
        int last = --beam->count;
        if (i == 0) beam->highlight_on = false;
        if (i == last) break;
        beam->x[i] = beam->x[last];
        beam->y[i] = beam->y[last];
        beam->xp[i] = beam->xp[last];
        beam->yp[i] = beam->yp[last];
        beam->momentum[i] = beam->momentum[last];
    }
}

// Mean squares of the live beam; an empty beam measures 0.
static void measure_beam(beam_state* beam) {
    double sum_x2 = 0, sum_y2 = 0;
    for (int i = 0; i < beam->count; i++) {
        sum_x2 += beam->x[i] * beam->x[i];
        sum_y2 += beam->y[i] * beam->y[i];
    }
    beam->mean_x2 = beam->count > 0 ? sum_x2 / beam->count : 0;
    beam->mean_y2 = beam->count > 0 ? sum_y2 / beam->count : 0;
}

void track_step(beam_state* beam) {
    magnet_kick(beam);
    if (beam->bend_active) bend_kick(beam, lattice_radius[beam->component]);
    drift(beam);
    remove_lost(beam);
    measure_beam(beam);
}

double beam_loss_percent(int count) {
    float remaining = static_cast<float>(count) * 0.0001f;
    return 100 * (1 - static_cast<double>(remaining));
}
