// The beam statistics panel: phase-space graphs and maxima.
#pragma once

// Largest |x|, |x'|, |y|, |y'| since R was last held, in that order; they
// outlive new beams, mode changes and the panel being switched off.
extern double phase_space_held_max[4];

#include "app/views/layout.h"

// The statistics' extent at their widest figures, in the font they are drawn in.
text_extent statistics_extent();

void draw_phase_space_panel(const double* x, const double* y, const double* xp, const double* yp,
                            const double* momentum, int count, bool highlight, double scale,
                            double angle_scale, double spread);
// The same with the graphs in the given boxes and the statistics at the given
// place, rather than the layout's.
void draw_phase_space_panel_at(const layout_box (&graphs)[2], text_place statistics, const double* x, const double* y,
                               const double* xp, const double* yp, const double* momentum, int count, bool highlight,
                               double scale, double angle_scale, double spread);
