// Collisions: the luminosity figure and its peak, and the spawning of collision
// products in proportion to it.
#pragma once
#include <cstdint>

#include "beam_state.h"
#include "support/report/growable_array.h"

struct collision_product {
    double x, y;    // offset from the screen centre, pixels, y upward
    double vx, vy;  // pixels per tenth of a second
    int colour;     // 0, 1, 2: red, green, blue
};

struct decimal_figure {
    double mantissa;
    int exponent;
};

// The list never holds more records than this: the pairwise pass is quadratic
// in the count, and 800 records (about 320000 pairs) take some 2.3 ms, which
// leaves room in a 12 ms frame for everything else.
constexpr uint32_t max_collision_products = 800;
// k never exceeds what could still fit in a full list.
constexpr int max_collisions_per_frame = static_cast<int>(max_collision_products / 3);

void init_collision_products(growable_array* list);
void update_luminosity(beam_state* beam);
decimal_figure decimal_split(double value);
int collision_count(double luminosity);  // k, clamped
void spawn_collisions(growable_array* list, int k);
// The pairwise force pass over n products for an elapsed time d (tenths of a second).
void interact_collision_products(collision_product* products, uint32_t n, double d);
