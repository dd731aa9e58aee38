// One step while paused: N moves the beam on by the step a running frame would
// take at that moment, draws every view for it, and the run stays paused.
#pragma once
#include "beam_state.h"

// The step the next frame takes, as a frame ends after `seconds`: that time
// times the speed, cut at the end of the element the beam is in, a fifth of
// it while slowed (Shift); 0 when this frame stood still. What a step would
// be is kept for N: the length of now, cut where the last frame that moved
// would have cut it.
double next_step(double seconds, const beam_state& beam, bool slowed, bool moved);

// At the start of a paused frame: when N was pressed, gives the beam the step
// a running frame would take and returns true: this frame then moves and ends
// as a running one. (The distance already holds that step: a frame adds the
// next frame's step as it ends, and the frame that paused kept it.)
bool start_one_step(beam_state* beam);
