// The entry point of every platform that starts a program by main and leaves
// its frames to it (Linux, the null backend), and the program's frames there,
// one after the other; linked into the program alone, since the tools and
// tests have their own.
#include "support/gfx_opengl/entry.h"

int main(int argc, char** argv) { return program_main(argc, argv); }

void run_program_frames() {
    while (!program_frame()) {
    }
}
