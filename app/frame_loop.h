// The program's one routine: start-up, then the frame loop until the user quits.
#pragma once
#include "beam_state.h"

extern beam_state beam;
// Set by halvex-replay: the folder for the files the program writes instead of
// the program's own folder, and a file to capture the next frame into.
extern const char* working_folder;
extern const char* frame_capture_name;
extern bool frame_capture_png;
// Captures the frame into frame_capture_name, if set, and clears the request:
// a frame is captured once, when it is finished, or when it opens the help
// page, of the page, which is what the screen shows while the frame waits.
void capture_requested_frame();

// Start-up; false when the window could not be opened (the program then ends).
bool start_up(void* instance);
// One frame; true when the program must end.
bool run_frame();
void run_frame_loop(const char* command_line, void* instance);
