// The browser's entry point and the program's frames there: main, then one
// call of the frame loop an animation frame, so the browser shows each frame
// when its task ends and the thread is the browser's between frames; a frame
// ends (its step and pump) in the first animation frame at least its 12 ms
// after its start. Linked into the program alone.
#include <emscripten.h>

#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/entry.h"

int main(int argc, char** argv) { return program_main(argc, argv); }

// The animation frames keep the runtime alive, so the program's end is forced.
static void animation_frame() {
    if (!program_frame()) return;
    emscripten_cancel_main_loop();
    emscripten_force_exit(0);
}

void run_program_frames() {
    pace_frames_by_platform();
    emscripten_set_main_loop(animation_frame, 0, true);
}
