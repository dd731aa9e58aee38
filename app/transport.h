// Particle transport: the FODO cell's quadrupole, the space-charge kick and the
// thin-kick step that advances, culls and measures the beam.
#pragma once
#include "beam_state.h"

constexpr double aperture_radius = 0.07;
constexpr double scraper_limit = 0.07;

void add_fodo_quadrupole(beam_state* beam);
void apply_space_charge(beam_state* beam);
// Advances every live particle by beam->step, removes lost ones, sets mean_x2/mean_y2.
void track_step(beam_state* beam);
double beam_loss_percent(int count);
// The largest |v[i]| of the first count values; 0 for none.
double largest_magnitude(const double* v, int count);
