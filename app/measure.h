// The beam's figures as a class reads them: the measurement panel shows them
// and a recording writes them, each frame.
#pragma once
#include "beam_state.h"

struct beam_figures {
    double rms_x_mm, rms_y_mm;                    // rms size about the beam's centre
    double emittance_x_mm_mrad, emittance_y_mm_mrad;  // rms emittance about the centre
    double particles_left_percent;                // of the beam made
    double distance_m;                            // beam path since the last new beam
    double beam_time_s;                           // time the beam has run since then
    double luminosity;
};

// Counts the beam's running time: called as each frame ends, with the
// frame's length and whether it moved. A new beam (the distance back to its
// start) starts the count again.
void count_beam_time(const beam_state& beam, double seconds, bool moved);

// This frame's figures; an empty beam measures 0.
beam_figures measure_figures(const beam_state& beam);
