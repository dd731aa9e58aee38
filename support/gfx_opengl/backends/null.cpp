// The null backend: the functions of backend.h and of services.h that a
// backend carries out, with no OS and no display, in standard C++ alone. It
// builds on any system with a C++ compiler and a GL library to link
// (-DHALVEX_BACKEND=null) and runs headless: there is no display, so the
// program answers --help and --version and otherwise ends quietly at
// start-up. There is no GL context either, so a tool that opens a window of
// its own size (halvex-replay --size) stops at its first GL limit with a
// fatal report. It is also the template for a new backend (see backend.h).
//
// Implements:
//  - display and window: no display (a 0 x 0 primary display); a window of
//    any size asked for, with no GL context behind it.
//  - events: no messages (a wait for one lasts its whole time), never
//    minimised, no keys held.
//  - clock: std::chrono::steady_clock.
//  - services: the working directory (std::filesystem), file deletion
//    (std::remove), sleeping and the thread's number (std::this_thread).
//  - files that never replace another: fopen's exclusive mode "x"; a rename
//    that checks first that nothing is at the new name.
// Does not implement:
//  - GL entry points, the program's path, a touch screen, the pointer,
//    starting programs, the user's folders, PNG pictures: each reports that
//    it has none (null, false, -1 or nothing done).
//  - a rename that is one step: the check and the rename are two, so two
//    copies of the program renaming to one name at once may both succeed.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "support/gfx_opengl/backend.h"

// ---- display and window ----------------------------------------------------

window_step backend_display_bounds(int* x, int* y, int* width, int* height) {
    *x = *y = *width = *height = 0;
    return window_step::ready;
}

scale_facts backend_scale_facts() { return {1, scale_place::desktop}; }

window_step backend_open_window(const char*, void*, int, int, int, int) { return window_step::ready; }
void backend_swap_buffers() {}
void backend_release_context() {}
void backend_show_cursor(bool) {}
void use_headless_display() {}

// ---- events ----------------------------------------------------------------

int backend_dispatch_messages() { return 1; }
// No message ever comes: the whole time passes.
void backend_wait_for_input(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
bool backend_window_minimised() { return false; }
void backend_set_topmost() {}
void backend_drop_topmost() {}
void backend_minimise() {}
void backend_keyboard_state(uint8_t state[256]) {
    for (int k = 0; k < 256; ++k) state[k] = 0;
}

// ---- clock -----------------------------------------------------------------

using steady = std::chrono::steady_clock;

bool backend_counter_frequency(int64_t* counts_per_second) {
    *counts_per_second = steady::period::den / steady::period::num;
    return true;
}
int64_t backend_counter() { return steady::now().time_since_epoch().count(); }
uint32_t backend_tick_count() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now().time_since_epoch()).count());
}

// ---- services --------------------------------------------------------------

void* gl_proc_address(const char*) { return nullptr; }
bool backend_program_path(char*, unsigned) { return false; }
bool set_working_dir(const char* folder) {
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    return !ec;
}
touch_screen backend_touch_screen() { return touch_screen::none; }
void backend_set_cursor_pos(int, int) {}
bool delete_file(const char* name) { return std::remove(name) == 0; }
void platform_sleep_ms(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
void platform_fatal_report(const char*) {}

bool page_shows_texts() { return false; }
void tell_page_band(std::span<const band_step>, std::span<const band_step>) {}
void tell_page_pause(const char*) {}
uint32_t platform_thread_id() {
    return static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}
int run_program(const char* const*) { return -1; }
bool program_on_path(const char*) { return false; }
bool backend_user_folder(user_folder, char*, unsigned) { return false; }

// ---- files that must never replace another ---------------------------------

std::FILE* backend_create_new_file(const char* name) { return std::fopen(name, "wbx"); }

int backend_rename_new(const char* from, const char* to) {
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) return EEXIST;
    return std::rename(from, to) == 0 ? 0 : errno;
}

// ---- pictures --------------------------------------------------------------

void backend_offer_file(const char*) {}

bool backend_make_png(const uint8_t*, int, int, const char*) { return false; }
const char* const* backend_png_converters() {
    static const char* const none[] = {nullptr};
    return none;
}
