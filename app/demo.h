// Demonstrations: a key script played in the live window as halvex-replay
// plays it, on frames of equal length (shown at real time), from the start-up
// state, until it ends or the user presses a key or touches the screen. The
// handout's eight exercises are built in; F2 to F9 play them.
#pragma once
#include <string>

// The demonstration --demo names: an exercise by its name ("03-focus") or a
// script file. False, with the reason, when it can be neither read nor parsed.
bool choose_start_demo(const std::string& name_or_path, std::string* why);

// Before the frame's last pump: starts the demonstration asked for (at the
// first frame the one --demo chose, or the exercise of an F2 to F9 press).
// True when one starts: after that pump the program goes back to its start-up
// state, and the pump was the demonstration's first tick.
bool start_asked_demo();

// After each pump: once a demonstration has ended, the live window's own clock again.
void follow_demo_end();
