// The graphics platform as app/ sees it: the full-screen window and its GL
// context, the once-per-frame event pump with keyboard snapshots and mouse
// state, the frame clock, presentation, and the few OS services the program
// uses. Everything here is backend-neutral; the OS calls sit behind backend.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gl.h"
#include "key_table.h"
#include "scale.h"

// ---- window (window.cpp) -------------------------------------------------
extern int screen_width;   // width in logical pixels (scale.h: screen_scale device pixels each)
extern int screen_height;  // height in logical pixels, never below 1

// How far opening the window got: ready, no display size (nothing was
// created, and the program ends quietly), or the step that failed, which the
// caller reports (report_window_failure) and does not continue from.
enum class window_step {
    ready,
    no_display,
    register_class,       // the platform's windowing could not be started
    create_window,
    choose_pixel_format,  // no pixel format (or GL library) with the colour and depth asked for
    set_pixel_format,     // the format given is not the one asked for
    create_context,
    make_current,
};
// Opens the borderless window over the primary display with its GL context and
// the pixel projection.
window_step open_window(const char* title, void* instance);
// The scale, viewport and logical-pixel projection for a drawable of that
// size in device pixels (height 0 -> 1).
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
// The folder of the running program; empty when its path cannot be had.
std::string program_folder();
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

// ---- where the program's files go (file_folders.cpp) ----------------------
// The folders the lattice file and screenshots are written into; empty means
// the working directory. Both stay empty for a portable copy (a build folder,
// an unpacked zip, a copy anywhere) whose folder is writable, so everything
// lands beside the program as it always has; halvex-replay's --dir keeps them
// empty too.
extern std::string data_folder;
extern std::string pictures_folder;
// An installed copy's folder: named bin or games, under a prefix whose
// share/applications holds the program's desktop entry (org.halvex.Halvex.desktop),
// as `cmake --install` and the package lay it out.
bool installed_program_folder(const std::string& folder);
// Start-up: for an installed copy always, for a portable one when its folder
// cannot be written, points the folders at the user's own (data: the OS's
// local application data folder or $XDG_DATA_HOME, each with the program's
// folder in it; pictures: the OS's Pictures folder or XDG_PICTURES_DIR) and
// makes the data folder. Where no user folder is known (no HOME) the
// program's folder stays.
void choose_file_folders();
// name inside folder; the name as it is when folder is empty.
std::string file_in_folder(std::string_view folder, std::string_view name);
// Makes folder and any missing parents; false, with the reason in why, when
// it is not a folder afterwards.
bool make_folder(const std::string& folder, std::string* why);
// path's full path (from the current folder when relative), for telling the
// user where a file is; path itself when there is none.
std::string absolute_path(const std::string& path);
// Whether anything is at path.
bool file_exists(const std::string& path);
// Renames from to to, replacing a file there; empty, or the reason it failed.
std::string replace_file(const std::string& from, const std::string& to);
// The XDG rules, from the values of XDG_DATA_HOME and HOME (null when unset):
// "$XDG_DATA_HOME/halvex", else "$HOME/.local/share/halvex"; empty when
// neither is an absolute path.
std::string xdg_data_folder(const char* xdg_data_home, const char* home);
// XDG_PICTURES_DIR as user-dirs.dirs (its text given) sets it, else
// "$HOME/Pictures"; empty when neither gives an absolute path.
std::string xdg_pictures_folder(std::string_view user_dirs, const char* home);
// Where user-dirs.dirs is: $XDG_CONFIG_HOME, else $HOME/.config; empty when neither is known.
std::string xdg_user_dirs_file(const char* xdg_config_home, const char* home);
