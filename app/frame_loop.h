// The program's one routine: start-up, then one frame a call until the user
// quits. The loop's own state is one record the caller keeps; what a tool
// asks of a run (halvex-replay) comes in one options value at start-up, and
// what each frame did comes back in its result.
#pragma once
#include <span>

#include "beam_state.h"
#include "support/gfx_opengl/files.h"

extern beam_state beam;

// What the screen shows: the simulation, or the help page, which waits first
// for F1 (the press that opened it) to be let go and then for Space. After a
// wait cut short (the window closing, kiosk mode's idle time) the page is down
// and the next call finishes the frame that opened it.
enum class screen { playing, help_until_f1_up, help_until_space, help_left };

// A frame to capture: the first frame numbered frame or later (a frame that
// pumps more than once takes the numbers of its extra pumps), into path.
struct frame_capture {
    long frame;
    const char* path;
};

// What a tool asks of a run; the program itself asks nothing.
struct start_options {
    const char* working_folder = nullptr;  // null: the program's folder, by its rules
    std::span<const frame_capture> captures;
    bool captures_as_png = false;
    double virtual_frame_seconds = 0;  // above 0: the virtual clock, each paced frame lasting that long
};

struct frame_state {
    screen shown = screen::playing;
    // Paused: frames are drawn and keys read as always, but the beam's step is
    // zero, except in a frame given one step (N), which moves as a running one.
    bool paused = false;
    bool stepping = false;
    // The lattice mode the end of the frame switches to (keys I and F).
    bool next_lattice_mode = false;
    // The pointer as the previous frame left it (the touch drag's reference).
    int previous_mouse_x = 0, previous_mouse_buttons = 0;
    // The finger that touched Reset is still down. The program moved the
    // pointer away from the button, so until the finger lifts its reports
    // jump between the button and that place: a tap, not a drag.
    bool reset_touch_held = false;
    // When the frame under way started, and again after a new beam's extra pump.
    double t0 = 0;
    // The frame is presented and waits for its time to pass before it ends
    // (in the browser, whose animation frames pace the program).
    bool presented = false;
    // The frame under way by number (the pumps made before it, less one) and
    // the one before it.
    long frame = -1, previous_frame = -1;
    // The size the help page was last drawn at; drawn again at a new one.
    int page_width = 0, page_height = 0;
    // The tool's captures, and the path of the one due in the frame under way.
    std::span<const frame_capture> captures;
    bool captures_as_png = false;
    const char* capture_due = nullptr;
};

struct frame_result {
    bool quit = false;      // the program is to end
    bool finished = false;  // the frame ran to its end (false: a pump of the help page's wait)
    long frame = -1;        // the frame under way
    // A capture made in this call (its path, null for none) and what came of it.
    const char* captured_path = nullptr;
    saved_picture captured;
};

// Whether a thing asked for the frame numbered wanted falls to the frame
// numbered frame, previous being the number of the frame before it.
bool frame_due(long wanted, long frame, long previous);

// Start-up; false when the window could not be opened (the program then ends).
bool start_up(void* instance, const start_options& options, frame_state& state);
// One pump and what the screen shows for it: a frame of the simulation, or a
// pump of the help page's wait (drawn again only at a new size). In the
// browser a call first ends the frame the call before presented, once its
// time has passed, and then goes on with the next.
frame_result run_frame(frame_state& state);
