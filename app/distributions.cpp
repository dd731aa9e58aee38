// Beam generation: the one random generator, the deviates made from pairs of
// its draws, the four distributions and the reset beam with their scaling sets,
// the FODO-matched beam and the momentum spread.
#include "distributions.h"

#include <cmath>

#include "support/gfx_opengl/input.h"

// A 32-bit linear congruential generator returning 15 bits, started at 1 and
// never reseeded, so every run with the same input makes the same beams.
static uint32_t generator_state = 1;

int random_15() {
    generator_state = generator_state * 214013u + 2531011u;
    return static_cast<int>((generator_state >> 16) & 0x7FFF);
}

void reset_random(uint32_t state) { generator_state = state; }
uint32_t random_state() { return generator_state; }

// Two draws a then b as one 30-bit fraction scaled by 32768: a * 2^-15 + b.
static double draw_pair() {
    double a = random_15();
    double b = random_15();
    return a * (1.0 / 32768) + b;
}

double uniform_pm1() { return draw_pair() * (1.0 / 16384) - 1; }
double uniform_01() { return draw_pair() * (1.0 / 32768); }
double random_angle() { return draw_pair() * 0.00019174759848570515; }
double gaussian_radius() { return std::sqrt(2 * std::fabs(std::log(uniform_01() + 1e-20))); }

struct scaling_set {
    double x, xp, y, yp;
};
constexpr scaling_set ring_matched_scaling{0.0323835344, -0.002313357742, 0.02434880285, 0.004573547238};
constexpr scaling_set free_scaling{0.04, 0.013333333333333334, 0.04, 0.013333333333333334};
constexpr scaling_set reset_scaling{0.05, 0.0006666666666666666, 0.05, 0.0006666666666666666};
constexpr scaling_set fodo_matched_scaling{0.05720499999999999, 0.010925618390000875, 0.03579625,
                                           0.017459929461884974};

struct phase_point {
    double x, y, xp, yp;
};

// Uniform in the unit 4-ball; the acceptance test is on the single-precision
// sum of squares, which is also returned.
static float draw_in_ball(phase_point* point) {
    for (;;) {
        point->x = uniform_pm1();
        point->y = uniform_pm1();
        point->xp = uniform_pm1();
        point->yp = uniform_pm1();
        auto sum = static_cast<float>(point->x * point->x + point->y * point->y + point->xp * point->xp +
                                      point->yp * point->yp);
        if (sum <= 1) return sum;
    }
}

// On the unit 3-sphere: a ball point pushed out to radius 1. The centre has no
// direction, so it is drawn again rather than divided by zero.
static float draw_on_sphere(phase_point* point) {
    for (;;) {
        float sum = draw_in_ball(point);
        if (sum > 0) return std::sqrt(sum);
    }
}

static phase_point draw_normalised(beam_kind kind) {
    phase_point point{};
    switch (kind) {
    case dist_parallel:
        do {
            point.x = uniform_pm1();
            point.y = uniform_pm1();
        } while (point.x * point.x + point.y * point.y > 1);
        break;
    case dist_waterbag:
    case dist_reset:
        draw_in_ball(&point);
        break;
    case dist_kv: {
        float root = draw_on_sphere(&point);
        point.x /= root;
        point.y /= root;
        point.xp /= root;
        point.yp /= root;
        break;
    }
    case dist_gaussian: {
        double r = gaussian_radius();
        double theta = random_angle();
        point.x = r * std::cos(theta) * 0.25;
        point.y = r * std::sin(theta) * 0.25;
        r = gaussian_radius();
        theta = random_angle();
        point.xp = r * std::cos(theta) * 0.25;
        point.yp = r * std::sin(theta) * 0.25;
        break;
    }
    }
    return point;
}

bool choose_beam(const beam_state* beam, beam_kind* kind) {
    if (key_pressed('P')) *kind = dist_parallel;
    else if (key_pressed('K')) *kind = dist_kv;
    else if (beam->lattice_mode && !beam->previous_lattice_mode) *kind = dist_kv;
    else if (key_pressed('W')) *kind = dist_waterbag;
    else if (key_pressed('G')) *kind = dist_gaussian;
    else if (key_pressed(vk::space)) *kind = dist_reset;
    else if (beam->count == 0) *kind = dist_reset;
    else return false;
    return true;
}

void generate_beam(beam_state* beam, beam_kind kind) {
    const scaling_set& scale = beam->lattice_mode ? ring_matched_scaling
                               : kind == dist_reset ? reset_scaling
                                                    : free_scaling;
    for (int i = 0; i < max_particles; i++) {
        phase_point point = draw_normalised(kind);
        beam->x[i] = point.x * scale.x;
        beam->y[i] = point.y * scale.y;
        beam->xp[i] = point.xp * scale.xp;
        beam->yp[i] = point.yp * scale.yp;
        // Drawn even without a spread, so the sequence does not depend on it.
        beam->momentum[i] = uniform_pm1() * beam->momentum_spread + 1;
    }
}

// A K-V beam matched to the FODO cell; the momenta stay as they are.
void fodo_beam(beam_state* beam) {
    const scaling_set& scale = fodo_matched_scaling;
    for (int i = 0; i < max_particles; i++) {
        phase_point point;
        float root = draw_on_sphere(&point);
        beam->x[i] = point.x * scale.x / root;
        beam->y[i] = point.y * scale.y / root;
        beam->xp[i] = point.xp * scale.xp / root;
        beam->yp[i] = point.yp * scale.yp / root;
    }
}

void toggle_momentum_spread(beam_state* beam) {
    beam->momentum_spread = 0.15 - beam->momentum_spread;
    for (int i = beam->count - 1; i >= 0; i--) beam->momentum[i] = uniform_pm1() * beam->momentum_spread + 1;
}
