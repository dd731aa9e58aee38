// The program's one routine: start-up, then the frame loop until the user quits.
#pragma once
#include "beam_state.h"

extern beam_state beam;
// Set by halvex-replay: the folder for the files the program writes instead of
// the program's own folder.
extern const char* working_folder;

// Set by halvex-replay, which counts each pump of the help page's wait as a
// frame: the pumps the wait may still make (negative: no limit), and whether
// it ended because none were left.
extern long wait_pumps_left;
extern bool wait_cut_short;

// Start-up; false when the window could not be opened (the program then ends).
bool start_up(void* instance);
// One frame; true when the program must end.
bool run_frame();
// One pump of a modal wait (the help page's): false when the wait must end
// before its key comes: the program is to quit, kiosk mode's idle time is
// over, or halvex-replay's frames are spent.
bool pump_in_wait();
void run_frame_loop(const char* command_line, void* instance);
