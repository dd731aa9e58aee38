// The step a frame takes, and one step while paused (key N).
#include "one_step.h"

#include <algorithm>

#include "measure.h"
#include "support/gfx_opengl/input.h"

static double planned_length = 0;
// Large enough to cut nothing until a frame that moved sets it.
static double planned_remaining = 1e20;
static bool planned_slow = false;

static double step_of(double length, double remaining, bool slowed) {
    // The extra 1e-6 carries an unslowed step just past the element's end, so the next lookup
    // finds the following element: length 2 with 0.5 remaining gives 0.500001, or 0.1000002
    // slowed.
    double step = std::min(length, remaining + 1e-6);
    return slowed ? step * 0.2 : step;
}

double next_step(double seconds, const beam_state& beam, bool slowed, bool moved) {
    count_beam_time(beam, seconds, moved);
    planned_length = seconds * beam.speed;
    planned_slow = slowed;
    if (!moved) return 0;
    planned_remaining = beam.component_remaining;
    return step_of(planned_length, planned_remaining, slowed);
}

bool start_one_step(beam_state* beam) {
    if (!key_pressed('N')) return false;
    beam->step = step_of(planned_length, planned_remaining, planned_slow);
    return true;
}
