// The entry point of the Windows GUI program, linked into it alone (the
// tools and tests, which link the backend too, have their own main): WinMain,
// with standard output and error pointed at the console the program was
// started from, and the program's frames, one after the other.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "support/gfx_opengl/entry.h"

// Only a GUI program on Windows starts without a console. Started from one,
// the program prints --help and --version into it; output already sent to a
// file or pipe stays there.
static void attach_parent_console() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!GetStdHandle(STD_OUTPUT_HANDLE) || GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN)
        std::freopen("CONOUT$", "w", stdout);
    if (!GetStdHandle(STD_ERROR_HANDLE) || GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN)
        std::freopen("CONOUT$", "w", stderr);
}

// The GUI entry of a Windows program. The C runtime has split the command line
// into __argc and __argv already, and the window class takes the module's own
// instance, so neither handle is passed on.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 1) attach_parent_console();
    return program_main(__argc, __argv);
}

void run_program_frames() {
    while (!program_frame()) {
    }
}
