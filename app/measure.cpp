// The measurement panel's and the recording's figures.
#include "measure.h"

#include <cmath>

// Running total kept between frames: count_beam_time adds to it as a frame ends and
// measure_figures only reads it, while the other figures are worked out afresh from the beam
// passed in.
static double beam_time = 0;
static double last_distance = 0;

void count_beam_time(const beam_state& beam, double seconds, bool moved) {
    // Zeroed before this frame's seconds are added, so they count towards the new beam; an equal
    // distance keeps the total.
    if (beam.distance < last_distance) beam_time = 0;
    last_distance = beam.distance;
    if (moved) beam_time += seconds;
}

namespace {

struct plane {
    double rms, emittance;
};

// sqrt(<(x - <x>)^2>) and sqrt(<dx^2><dx'^2> - <dx dx'>^2), in metres and m rad.
plane measure_plane(const double* pos, const double* ang, int n) {
    // The sums are divided by n, so the caller must rule out an empty beam first.
    double sum_pos = 0, sum_ang = 0;
    for (int i = 0; i < n; i++) {
        sum_pos += pos[i];
        sum_ang += ang[i];
    }
    double mean_pos = sum_pos / n, mean_ang = sum_ang / n;
    double xx = 0, aa = 0, xa = 0;
    for (int i = 0; i < n; i++) {
        double dx = pos[i] - mean_pos, da = ang[i] - mean_ang;
        xx += dx * dx;
        aa += da * da;
        xa += dx * da;
    }
    xx /= n;
    aa /= n;
    xa /= n;
    double area = xx * aa - xa * xa;
    // Rounding can leave area slightly below zero when the points lie nearly on a line; the clamp
    // then gives 0 instead of NaN.
    return {std::sqrt(xx), std::sqrt(area > 0 ? area : 0)};
}

}  // namespace

beam_figures measure_figures(const beam_state& beam) {
    beam_figures f{};
    f.particles_left_percent = 100.0 * beam.count / max_particles;
    f.distance_m = beam.distance;
    f.beam_time_s = beam_time;
    f.luminosity = beam.luminosity;
    if (beam.count > 0) {
        plane x = measure_plane(beam.x, beam.xp, beam.count);
        plane y = measure_plane(beam.y, beam.yp, beam.count);
        f.rms_x_mm = 1e3 * x.rms;
        f.rms_y_mm = 1e3 * y.rms;
        f.emittance_x_mm_mrad = 1e6 * x.emittance;
        f.emittance_y_mm_mrad = 1e6 * y.emittance;
    }
    return f;
}
