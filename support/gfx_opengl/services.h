// The few OS services the program calls directly. Each is carried out by the
// backend under the name it has here; only the program folder and the touch
// screen's kind are worked out in the neutral code (services.cpp).
#pragma once
#include <cstdint>
#include <span>
#include <string>

// The folder of the running program; empty when its path cannot be had.
std::string program_folder();
void set_working_dir_to_program_folder();
bool set_working_dir(const char* folder);
int detect_touch_screen();     // 0 none, 1 single, 2 multi-touch digitizer
void set_cursor_pos(int x, int y);
bool delete_file(const char* name);
void platform_sleep_ms(unsigned milliseconds);
// A fatal report is ending the program, with this text. A platform that can
// show the user why after the program has ended (the browser's page) keeps it
// for that; the others do nothing.
void platform_fatal_report(const char* message);
uint32_t platform_thread_id();
// True where the page around the program shows the caption, the goal and the
// key list in its own text (the browser's page says so on a phone or a
// tablet); the program then leaves them out of its picture.
bool page_shows_texts();
// There, how thick the band of the game's own texts beside or over the pipe
// is, in logical pixels: over the pipe its height at a screen width of at
// least `length`, beside it its width at a screen height of at least
// `length`, each list from the shortest length that holds the band. The page
// shapes the game box so that the band and the pipe fill it; the platforms
// without a page ignore it.
struct band_step {
    int length, depth;
};
void tell_page_band(std::span<const band_step> over, std::span<const band_step> beside);
// There too, the pause notice while the simulation is paused, empty while it
// runs, for the page to say in its own text; the platforms without a page
// ignore it.
void tell_page_pause(const char* notice);
// Runs argv[0] (searched on PATH) with its arguments, directly, no shell, and
// waits for it. Returns its exit status, or -1 when it could not be started.
int run_program(const char* const* argv);
bool program_on_path(const char* name);
void* gl_proc_address(const char* name);
// Use a display-less video driver (tests and halvex-replay).
void use_headless_display();
