// The program's own entry, called by the platform's entry point with the
// arguments as the C runtime splits them: main (backends/main.cpp) where the
// platform starts a program there, the browser's main (backends/web_main.cpp),
// WinMain for the Windows GUI program (backends/win32_main.cpp), which first
// points standard output and error at the console it was started from.
// Returns the exit status.
#pragma once

int program_main(int argc, char** argv);

// One frame of the program, done by the program: true when it is to end.
bool program_frame();
// Runs the program's frames until one says the program is to end. On the
// desktop the frames follow one another, each pacing itself, and this returns
// then. In the browser each animation frame runs one, and this never returns:
// the program then ends with status 0.
void run_program_frames();
