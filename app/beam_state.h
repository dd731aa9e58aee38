// beam_state: the one simulation record. The frame loop owns the single
// instance for the whole run; every simulation step and view reads or writes
// its fields directly, in the order the frame loop calls them.
#pragma once
#include "support/report/growable_array.h"

constexpr int max_particles = 10000;

struct beam_state {
    double* x;          // horizontal position (m)
    double* y;          // vertical position (m)
    double* xp;         // horizontal angle dx/ds (rad)
    double* yp;         // vertical angle dy/ds (rad)
    double* momentum;   // relative momentum p/p0
    int count;          // live particles: entries 0..count-1

    double momentum_spread;  // 0 or 0.15
    double distance;         // beam path since the last reset (m)
    double step;             // this frame's step length (m)
    double speed;            // metres of beam path per second of real time

    bool lattice_mode, previous_lattice_mode, fodo_mode;
    bool space_charge_on, scraper_on, highlight_on, phase_space_graphs_on, luminous_particles_on;
    double scraper_position;  // horizontal position of the scraper's edge (m)
    int touch_screen;         // nonzero when touch input is available

    // This frame's magnet settings, rebuilt from the keys every frame.
    double dipole_kick, quad_strength, sextupole_strength, octupole_strength, solenoid_strength;

    int component;               // lattice element the beam is in, -1 outside lattice mode
    double component_remaining;  // length left in that element (m), 1e20 outside lattice mode
    bool bend_active;

    double mean_x2, mean_y2;
    double luminosity, peak_luminosity;
    growable_array collision_products;
};
