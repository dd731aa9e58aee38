// The fixed 256-colour palette that turns font pixels (palette indices) into
// colours: 16 base colours, a 24-step grey ramp and a 6 x 6 x 6 colour cube.
#pragma once

constexpr int palette_size = 256;

// Writes all 256 entries of each array, components 0 to 1.
void build_palette(float* red, float* green, float* blue);
