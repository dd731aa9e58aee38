// The beam statistics panel: phase-space graphs and maxima.
#pragma once

void draw_phase_space_panel(const double* x, const double* y, const double* xp, const double* yp,
                            const double* momentum, int count, bool highlight, double scale,
                            double angle_scale, double spread);
