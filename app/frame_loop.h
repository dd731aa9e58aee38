// The program's one routine: start-up, then the frame loop until the user quits.
#pragma once
#include "beam_state.h"

extern beam_state beam;
// Set by halvex-replay: the folder for the files the program writes instead of
// the program's own folder.
extern const char* working_folder;

// Start-up; false when the window could not be opened (the program then ends).
bool start_up(void* instance);
// One frame; true when the program must end.
bool run_frame();
void run_frame_loop(const char* command_line, void* instance);
