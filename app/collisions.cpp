// Collisions: the luminosity and its peak, their split into mantissa and power
// of ten, the spawning of collision products in proportion to the luminosity,
// and the pairwise forces between the products.
#include "collisions.h"

#include <algorithm>
#include <cmath>

#include "distributions.h"

void init_collision_products(growable_array* list) {
    array_init(list, sizeof(collision_product), nullptr);
}

// Each mean square is floored at 1e-16 m^2, so the figure stays below 3e43. An
// empty beam has no size; it shows luminosity 0 and leaves the peak alone.
void update_luminosity(beam_state* beam) {
    if (beam->count == 0) {
        beam->luminosity = 0;
        return;
    }
    double size = std::sqrt(std::max(1e-16, beam->mean_y2) * std::max(1e-16, beam->mean_x2));
    beam->luminosity = (0.0001 * beam->count) * (3e27 / size);
    beam->peak_luminosity = std::max(beam->peak_luminosity, beam->luminosity);
}

decimal_figure decimal_split(double value) {
    if (!(value > 0) || !std::isfinite(value)) return {0, 0};
    auto exponent = static_cast<int>(std::floor(std::log10(value)));
    return {std::pow(10.0, -exponent) * value, exponent};
}

int collision_count(double luminosity) {
    double k = std::trunc(luminosity * 1e-33);
    if (!(k > 0)) return 0;
    return k >= max_collisions_per_frame ? max_collisions_per_frame : static_cast<int>(k);
}

// Three products per unit of k, as a round Gaussian cloud of 10 pixels at rest
// at the screen centre, coloured 0, 2, 1 in each group of three.
void spawn_collisions(growable_array* list, int k) {
    for (long long m = 3LL * k; m >= 1 && list->count < max_collision_products; m--) {
        double r = gaussian_radius();
        double theta = random_angle();
        collision_product product{10 * r * std::cos(theta), 10 * r * std::sin(theta), 0, 0, static_cast<int>(m % 3)};
        array_append(list, &product);
    }
}

// Closer than this (a millionth of a pixel, including the same position) a pair
// has no direction and its 1/r^4 term would overflow; it is left alone.
constexpr double min_separation2 = 1e-12;

void interact_collision_products(collision_product* products, uint32_t n, double d) {
    for (uint32_t i = n; i-- > 1;) {
        // Record i's own fields stay in registers while it meets every j below it.
        const double xi = products[i].x, yi = products[i].y;
        const int colour_i = products[i].colour;
        double vxi = products[i].vx, vyi = products[i].vy;
        for (uint32_t j = i; j-- > 0;) {
            collision_product& pj = products[j];
            double dx = pj.x - xi, dy = pj.y - yi;
            double r2 = dx * dx + dy * dy;
            if (!(r2 >= min_separation2)) continue;
            double inverse_r = 1 / std::sqrt(r2);
            double f = inverse_r >= 0.02 ? inverse_r : 50 * (inverse_r * inverse_r);
            double q = colour_i == pj.colour ? -2.0 / 3.0 : 1.0 / 3.0;
            double a = q * f - 1 / (r2 * r2);
            vxi += a * dx * d;
            vyi += a * dy * d;
            pj.vx -= a * dx * d;
            pj.vy -= a * dy * d;
        }
        products[i].vx = vxi;
        products[i].vy = vyi;
    }
}
