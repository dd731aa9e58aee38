// The beam view: aperture, particle trails, points or luminous sprites, the
// highlight ring, the particle sprite texture, the momentum colour scale, and
// the collision products' motion and drawing.
#pragma once
#include <cstdint>

#include "app/beam_state.h"
#include "support/report/growable_array.h"

// View geometry, set by the frame loop each frame.
extern int view_centre_x;
extern int view_centre_y;
extern double view_scale;   // pixels per metre
extern double view_aspect;  // screen_width * 0.15 / screen_height, see follow_screen_shape

// Sets view_aspect from the drawable's size when that size changed since the
// last call (or on the first), so that 0.15 m fill the height again after a
// resize or rotation. An empty drawable (a minimised window) keeps the last
// value. A window that never changes size keeps its start-up value.
void follow_screen_shape();

// The luminous sprite: 32 x 32 grey RGB texels, rows by increasing j, columns
// by increasing i, 3 bytes a texel.
constexpr int sprite_size = 32;
constexpr int sprite_image_bytes = sprite_size * sprite_size * 3;
void make_sprite_image(uint8_t image[sprite_image_bytes]);
// The highlight ring's points as offsets from its centre: radius 5 pixels at
// angles a_0 = 0, a_(k+1) = a_k + 0.1 in single precision.
constexpr int highlight_ring_points = 63;
struct ring_offset {
    float dx, dy;
};
const ring_offset* highlight_ring();

// Creates, fills and mipmaps a sprite texture (left bound); returns its name.
unsigned make_sprite_texture();

void momentum_colour(double p, double spread, uint8_t rgb[3]);
void draw_aperture(float centre_y, float radius, float scale);
void draw_beam_view(const beam_state* beam, unsigned sprite_texture);
// Moves the products by the real time since the previous call, removes those
// that left the screen and draws the rest.
void draw_collision_products(growable_array* list);
