// The graphics platform as app/ sees it: the full-screen window and its GL
// context, the once-per-frame event pump with keyboard snapshots and mouse
// state, the frame clock, presentation, and the few OS services the program
// uses. Everything here is backend-neutral; the OS calls sit behind backend.h.
#pragma once
#include <cstdint>

#include "gl.h"

// ---- window (window.cpp) -------------------------------------------------
extern int screen_width;   // drawable width in pixels
extern int screen_height;  // drawable height in pixels, never below 1

// Opens the borderless window over the primary display with its GL context and
// the pixel projection. 1 when ready, 0 when the display reports a zero size.
int open_window(const char* title, void* instance);
// Viewport and pixel projection for a drawable of that size (height 0 -> 1).
void set_viewport(int width, int height);
// Ends a frame: glFinish, swap, one-time black clear colour, clear, identity.
void present_frame();
// Runs the close sequence: releases the context and sets quit_requested.
void run_close_sequence();
// Replaces the display size open_window reads (halvex-replay's --size).
void override_display_size(int width, int height);

// ---- input (input.cpp) ---------------------------------------------------
// Snapshots indexed by Windows virtual-key code; bit 7 set means down.
extern uint8_t key_state[256];
extern uint8_t prev_key_state[256];
extern int mouse_x, mouse_y;   // last mouse message, window pixels
extern int mouse_buttons;      // 1 left, 2 right, 16 middle, 4/8 wheel this frame
extern int mouse_latch;        // set until every button has been up once
extern int quit_requested;
extern uint8_t alt_tab_pending;

int pump_events();             // once per frame; non-zero means quit
bool key_held(int vk);
bool key_pressed(int vk);

// Virtual-key codes the program tests.
namespace vk {
constexpr int tab = 0x09, shift = 0x10, ctrl = 0x11, alt = 0x12, escape = 0x1B, space = 0x20;
constexpr int left = 0x25, up = 0x26, right = 0x27, down = 0x28;
constexpr int add = 0x6B, subtract = 0x6D, f1 = 0x70;
constexpr int lshift = 0xA0, rshift = 0xA1, lctrl = 0xA2, rctrl = 0xA3, lalt = 0xA4, ralt = 0xA5;
}  // namespace vk

// Scripted input for halvex-replay: while a script is in use, pump_events takes
// keys and mouse from it instead of the keyboard. Every pump_events call is one
// tick; the first call after input_use_script is tick 0. An event reaches the
// pump of its tick: down/up set/clear the key, press holds it for exactly that
// one pump, mouse sets position and held buttons. A null script ends it.
enum class script_action : uint8_t { down, up, press, mouse };
struct script_event {
    uint32_t tick;
    script_action action;
    uint8_t key;       // virtual-key code for down/up/press
    int x, y, buttons; // for mouse
};
void input_use_script(const script_event* events, uint32_t count);  // sorted by tick
uint32_t input_tick();  // pumps made so far

// ---- clock (clock.cpp) ---------------------------------------------------
// Seconds as a double from a fixed origin; calibrates itself on first call.
extern double (*get_time)();
// The frame pacing wait: polls get_time, without sleeping, until t0 + seconds.
void pace_frame(double t0, double seconds);
// halvex-replay: a virtual clock in which every paced frame lasts frame_seconds.
void use_virtual_clock(double frame_seconds);

// ---- services (services.cpp) ---------------------------------------------
void set_working_dir_to_program_folder();
bool set_working_dir(const char* folder);
int detect_touch_screen();     // 0 none, 1 single, 2 multi-touch digitizer
void set_cursor_pos(int x, int y);
bool delete_file(const char* name);
void platform_sleep_ms(unsigned milliseconds);
uint32_t platform_thread_id();
// Runs argv[0] (searched on PATH) with its arguments, directly, no shell, and
// waits for it. Returns its exit status, or -1 when it could not be started.
int run_program(const char* const* argv);
bool program_on_path(const char* name);
void* gl_proc_address(const char* name);
// Use a display-less video driver (tests and halvex-replay).
void use_headless_display();
