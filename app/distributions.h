// Beam generation: the random generator, the deviates drawn from it, the four
// distributions, the reset and FODO beams, and the momentum spread.
#pragma once
#include <cstdint>

#include "beam_state.h"

enum beam_kind { dist_parallel, dist_kv, dist_waterbag, dist_gaussian, dist_reset };

// The generator: 0..32767, never reseeded during a run.
int random_15();
void reset_random(uint32_t state);  // tests only: the run itself starts at state 1
uint32_t random_state();

double uniform_pm1();
double uniform_01();
double random_angle();
double gaussian_radius();

// Which beam this frame needs, by the rules of the distribution keys; false: none.
bool choose_beam(const beam_state* beam, beam_kind* kind);
void generate_beam(beam_state* beam, beam_kind kind);
void fodo_beam(beam_state* beam);
void toggle_momentum_spread(beam_state* beam);
