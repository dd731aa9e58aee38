// The frame clock: seconds from a fixed origin, the frame pacing wait, and
// the virtual clock that makes replays repeatable.
#pragma once

// Seconds as a double from a fixed origin; calibrates itself on first call.
extern double (*get_time)();
// The frame pacing wait: polls get_time, without sleeping, until t0 + seconds;
// true then. Where the platform's own frames pace the program (the browser's
// animation frames, after pace_frames_by_platform) there is no wait: true once
// the time has passed, false before.
bool pace_frame(double t0, double seconds);
void pace_frames_by_platform();
// A wait for input that draws nothing (the help page's): until the next
// message comes or seconds have passed. On the virtual clock no message comes
// by waiting: the wait lasts a paced frame there when it must pass time (as
// kiosk mode's idle time must), else none.
void wait_for_input(double seconds, bool passes_time);
// halvex-replay: a virtual clock in which every paced frame lasts frame_seconds.
void use_virtual_clock(double frame_seconds);
bool virtual_clock_in_use();
// Time 0 again on the virtual clock, as when a replay starts.
void restart_virtual_clock();
// A demonstration in the live window: the virtual clock, every frame also
// lasting frame_seconds of real time; then the real clock again.
void use_virtual_clock_in_real_time(double frame_seconds);
void use_real_clock();
