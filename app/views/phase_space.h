// The beam statistics panel: phase-space graphs and maxima.
#pragma once

// Largest |x|, |x'|, |y|, |y'| since R was last held, in that order; they
// outlive new beams, mode changes and the panel being switched off.
extern double phase_space_held_max[4];

void draw_phase_space_panel(const double* x, const double* y, const double* xp, const double* yp,
                            const double* momentum, int count, bool highlight, double scale,
                            double angle_scale, double spread);
