// The contract every platform backend implements.
//
// A backend is one file in backends/ (sdl.cpp for Linux, win32.cpp for
// Windows, web.cpp for the browser, with its JavaScript in .js library files
// beside it, null.cpp for none), chosen at build time by the HALVEX_BACKEND
// cache variable. It translates its platform's events into the neutral types
// below and carries out the calls of this header; every rule that can be said
// without an OS call (key snapshots, press and held, the mouse latch, wheel
// bits, focus loss, the letter-layout rule, Alt+Tab, the viewport, the fatal
// messages) lives once in the neutral files and is not repeated here.
//
// To add a backend: copy the null backend (backends/null.cpp), which defines
// every function below and the services of services.h with no OS at all and
// builds and runs headless, into backends/<name>.cpp; replace each
// function's body with the platform's calls; keep its opening list of what it
// implements and what it does not up to date, as the others do; add the
// platform's libraries in support/gfx_opengl/CMakeLists.txt (and its entry
// point, if the platform does not start programs at main); build with
// -DHALVEX_BACKEND=<name>.
//
// While dispatching, a backend calls back into the neutral code only through
// set_viewport, run_close_sequence and the input_* entry points at the end.
#pragma once
#include <cstdint>
#include <cstdio>

#include "input.h"
#include "services.h"
#include "window.h"

// ---- display and window ----------------------------------------------------
// The primary display's bounds on the desktop, in physical pixels: its top-left
// corner (not always the desktop's origin) and its size; ready, or the step
// that failed (the platform's windowing could not be started).
window_step backend_display_bounds(int* x, int* y, int* width, int* height);
// Creates the window at that place and size with a current double-buffered
// GL context (24-bit colour, a depth buffer); ready, or the step that failed.
window_step backend_open_window(const char* title, void* instance, int x, int y, int width, int height);
// What the platform tells about the scale of the window's screen (scale.h).
scale_facts backend_scale_facts();
void backend_swap_buffers();
void backend_release_context();
void backend_show_cursor(bool shown);

// ---- events ----------------------------------------------------------------
// Drains waiting messages without blocking; 0 when the quit message arrived.
int backend_dispatch_messages();
// Waits until a message arrives or milliseconds have passed, whichever comes
// first, leaving the message for the next dispatch; returns at once where the
// platform paces the program's frames itself (the browser).
void backend_wait_for_input(unsigned milliseconds);
bool backend_window_minimised();
void backend_set_topmost();
// No longer above other windows (another window has the focus).
void backend_drop_topmost();
void backend_minimise();
// The keyboard snapshot, indexed by Windows virtual-key code, 0x80 for a key
// that is down. Letter keys go through input_letter_keys.
void backend_keyboard_state(uint8_t state[256]);

// ---- clock -----------------------------------------------------------------
bool backend_counter_frequency(int64_t* counts_per_second);
int64_t backend_counter();
uint32_t backend_tick_count();

// ---- services --------------------------------------------------------------
// The backend also defines every service of services.h but program_folder,
// set_working_dir_to_program_folder, detect_touch_screen and set_cursor_pos,
// which are worked out from these three:
bool backend_program_path(char* buffer, unsigned size);
enum class touch_screen { none, single, multi };  // a touch screen taking one or several touches
touch_screen backend_touch_screen();
void backend_set_cursor_pos(int x, int y);  // in drawable pixels
// The user's folder of that kind as the OS itself records it (Windows: the
// local application data and Pictures known folders), whether or not it exists
// yet, as a path the C file functions take. False where the OS keeps no such
// record (POSIX systems, where the neutral code follows the XDG rules instead)
// or when the path cannot be had or does not fit in size bytes.
enum class user_folder { data, pictures, documents };
bool backend_user_folder(user_folder which, char* buffer, unsigned size);

// ---- files that must never replace another ---------------------------------
// Creates name for writing byte for byte only when no file of that name
// exists, checked and made in one step (so two running copies cannot both
// have it); null with errno set otherwise (EEXIST when it exists).
std::FILE* backend_create_new_file(const char* name);
// Renames from to to only when to does not exist, in one step where the file
// system allows; 0, or the errno value of the failure (EEXIST when to exists).
int backend_rename_new(const char* from, const char* to);

// ---- finished files --------------------------------------------------------
// Where the user cannot reach the files the program writes (the browser's
// in-memory file system), offers them a copy of the finished file at path
// under its own name (a download); nothing where the file already lies where
// the program said it does.
void backend_offer_file(const char* path);

// ---- pictures --------------------------------------------------------------
// Where the platform hands a picture to the user itself (the browser: a PNG
// offered as a download named name), takes the frame as the BMP holds it (rows
// bottom to top, blue-green-red, each row padded to a multiple of 4 bytes) and
// returns true; the pixels are copied before it returns and the encoding may
// end later. False where pictures are files: the neutral code then writes the
// BMP and runs one of backend_png_converters.
bool backend_make_png(const uint8_t* pixels, int width, int height, const char* name);
// The image converters to try for BMP to PNG, in order, each run as
// `NAME -quality 95 IN.bmp OUT.png`; a null-terminated list.
const char* const* backend_png_converters();

// ---- what the program says of its keys (input.cpp) -------------------------
// As describe_keys was given them (input.h); empty before.
std::span<const key_description> described_keys();

// ---- neutral entry points the backends feed (input.cpp) --------------------
// Mouse buttons held, as bits of a mask.
namespace mouse_button {
constexpr uint32_t left = 1, right = 2, middle = 16;
}
// The pointer's position in drawable pixels from the top-left corner, and the
// buttons held after this move or button change.
void input_mouse(int x, int y, uint32_t held);
// The wheel turned: positive steps away from the user, negative towards.
void input_wheel(int steps);
// The window gained (true) or lost (false) the keyboard focus; losing it lets
// go of every key until it comes back. Every backend reports both.
void input_focus(bool focused);

// Letters by the one letter-layout rule. The backend describes the current
// layout by the Latin letter ('A'..'Z') it types at each of the 26 letter
// positions of the US layout (layout[0] the US A key ... layout[25] the Z key):
// 0 where it types none, letter_unknown where the backend cannot tell yet. For
// each letter key held it gives its position (0..25, or -1 for a key
// elsewhere, such as the French M beside L) and the Latin letter it types (or
// 0). The rule sets the held letters' codes in state.
constexpr char letter_unknown = '?';
struct held_letter_key {
    int position;
    char letter;
};
void input_letter_keys(const char layout[26], const held_letter_key* held, int count, uint8_t state[256]);
