// The frame clock: seconds from a fixed origin, the frame pacing wait, and
// the virtual clock that makes replays repeatable.
#pragma once

// Seconds as a double from a fixed origin; calibrates itself on first call.
extern double (*get_time)();
// The frame pacing wait: polls get_time, without sleeping, until t0 + seconds.
void pace_frame(double t0, double seconds);
// halvex-replay: a virtual clock in which every paced frame lasts frame_seconds.
void use_virtual_clock(double frame_seconds);
