// The frame clock: seconds from a fixed origin, the frame pacing wait, and
// the virtual clock that makes replays repeatable.
#pragma once

// Seconds as a double from a fixed origin; calibrates itself on first call.
extern double (*get_time)();
// The frame pacing wait: polls get_time, without sleeping, until t0 + seconds.
void pace_frame(double t0, double seconds);
// halvex-replay: a virtual clock in which every paced frame lasts frame_seconds.
void use_virtual_clock(double frame_seconds);
bool virtual_clock_in_use();
// Time 0 again on the virtual clock, as when a replay starts.
void restart_virtual_clock();
// A demonstration in the live window: the virtual clock, every frame also
// lasting frame_seconds of real time; then the real clock again.
void use_virtual_clock_in_real_time(double frame_seconds);
void use_real_clock();
