// The program's own entry, called by the platform's entry point with the
// arguments as the C runtime splits them: main (backends/main.cpp) where the
// platform starts a program there, WinMain for the Windows GUI program
// (backends/win32_main.cpp), which first points standard output and error at the
// console it was started from. Returns the exit status.
#pragma once

int program_main(int argc, char** argv);
