// The contract every platform backend implements, and nothing else: one file
// per backend in backends/ (sdl.cpp, win32.cpp, web.cpp), chosen at
// build time by the HALVEX_BACKEND cache variable.
// Backends call back into the neutral code only through set_viewport,
// run_close_sequence, input_mouse_message, input_wheel_message and
// input_focus_message.
#pragma once
#include <cstdint>
#include <cstdio>

// Display and window.
// The primary display's bounds on the desktop, in physical pixels: its top-left
// corner (not always the desktop's origin) and its size.
void backend_display_bounds(int* x, int* y, int* width, int* height);
// Creates the window at that place and size and a current GL context; fatal
// report on failure.
void backend_open_window(const char* title, void* instance, int x, int y, int width, int height);
void backend_swap_buffers();
void backend_release_context();
void backend_show_cursor(bool shown);
void backend_use_headless_display();

// Events.
// Drains waiting messages without blocking; 0 when the quit message arrived.
int backend_dispatch_messages();
bool backend_window_minimised();
void backend_set_topmost();
void backend_minimise();
void backend_keyboard_state(uint8_t state[256]);

// Clock.
bool backend_counter_frequency(int64_t* counts_per_second);
int64_t backend_counter();
uint32_t backend_tick_count();

// Services.
void* backend_gl_proc_address(const char* name);
bool backend_program_path(char* buffer, unsigned size);
bool backend_set_current_dir(const char* path);
int backend_digitizer_flags();
void backend_set_cursor_pos(int x, int y);
bool backend_delete_file(const char* name);
void backend_sleep_ms(unsigned milliseconds);
uint32_t backend_thread_id();
int backend_run_program(const char* const* argv);
bool backend_program_on_path(const char* name);
// The user's folder of that kind as the OS itself records it (Windows: the
// local application data and Pictures known folders), whether or not it exists
// yet, as a path the C file functions take. False where the OS keeps no such
// record (POSIX systems, where the neutral code follows the XDG rules instead)
// or when the path cannot be had or does not fit in size bytes.
enum class user_folder { data, pictures };
bool backend_user_folder(user_folder which, char* buffer, unsigned size);

// Files that must never replace another.
// Creates name for writing byte for byte only when no file of that name
// exists, checked and made in one step (so two running copies cannot both
// have it); null with errno set otherwise (EEXIST when it exists).
std::FILE* backend_create_new_file(const char* name);
// Renames from to to only when to does not exist, in one step where the file
// system allows; 0, or the errno value of the failure (EEXIST when to exists).
int backend_rename_new(const char* from, const char* to);

// Pictures.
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

// Neutral entry points the backends feed while dispatching (input.cpp).
void input_mouse_message(uint32_t lparam_x, uint32_t lparam_y, uint32_t wparam);
void input_wheel_message(int32_t wparam);
// The window gained (true) or lost (false) the keyboard focus. A backend whose
// system switches tasks itself (a window manager taking Alt+Tab) reports it.
void input_focus_message(bool focused);
