// The browser backend (Emscripten, WebGL 1 through web_gl.cpp): the
// functions of backend.h and nothing else. The page (web/halvex.html) owns the
// canvas; this file listens to it through web.js, the page side of this
// backend, which holds the listeners and the one record of what they saw.
//
// Implements:
//  - display and window: the canvas's box in device pixels as the display
//    size, and devicePixelRatio as the scale's ratio (the page's rule of the
//    neutral scale: a texel at least one CSS pixel, and more on tall boxes);
//    the WebGL context on the
//    page's canvas; presentation by finishing the frame's draws on the canvas,
//    which the browser shows when the animation frame's task ends
//    (web_main.cpp runs one frame an animation frame); cursor visibility over
//    the canvas.
//  - events: page events queued by the listeners of web.js and drained
//    without blocking (a change of the canvas's box, a window resize or a
//    full-screen change -> the canvas's drawable size and set_viewport, the
//    page closing (not kept for back and forward) -> run_close_sequence,
//    pointer moves and buttons from mouse, pen or finger -> input_mouse,
//    wheel -> input_wheel, the page losing or gaining the focus ->
//    input_focus); no wait for input, since the animation frames pace every
//    frame, the help page's too. The minimised flag is the tab being hidden. The keyboard snapshot by
//    Windows virtual-key code: keys by their position (KeyboardEvent.code),
//    letters by the neutral letter rule from each letter key's position and
//    the Latin letter it types (KeyboardEvent.key), and the layout as far as
//    the page can tell it (the keyboard's layout map where the browser has
//    one, and every letter key seen); a key pressed and let go between two
//    pumps is still seen held by the next snapshot, once.
//  - clock: performance.now() in microseconds, less the time the tab spent
//    hidden and unread (the loop does not run then, and the next step must not
//    cover it); never still while it is read, so a pacing wait always ends.
//  - services: a fixed program path in the in-memory file system, chdir,
//    the touch screen from navigator.maxTouchPoints, a queued pointer move for
//    a pointer warp, unlink; files that never replace another, checked and
//    made in one call.
//  - the page's own texts: whether the page shows the caption, the goal and
//    the key list itself (Module.pageShowsTexts, set by the page).
//  - pictures: the browser's PNG encoder (web_png.js), ending in a download;
//    a finished file (a recording) read out of the in-memory file system and
//    offered as a download the same way.
//  - the page: every number web.js and the page use (event kinds, mouse
//    button bits, the key-code map, the key table's rows with what the
//    program said of each key, the keys whose browser action stays, the
//    steps of opening the window that mean no WebGL) handed
//    over once at
//    start-up as Module.halvex.tables; a fatal report's text, with the step of
//    opening the window that failed, for the page's Module.onEnd, and the
//    run's end there and then.
// Does not implement:
//  - always-on-top and minimising (a page cannot), a real pointer warp,
//    external programs (a page runs none), user folders (none are needed),
//    sleeping (a page cannot hold the thread; the one sleep, a fatal report's
//    pause for the console, is the page's end screen here).
//  - the generic Shift/Ctrl/Alt codes 0x10-0x12: the neutral pump derives them
//    from the sided codes 0xA0-0xA5 this file reports.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/key_table.h"
#include "support/gfx_opengl/window.h"
#include "support/gfx_opengl/texture.h"

extern "C" int halvex_webgl_create();
extern "C" void halvex_webgl_present();

// The backend's state, in one record.
static struct {
    bool started = false;  // the page side has its tables and listeners
    bool window_open = false;
    uint32_t held_buttons = 0;  // as the last pointer event gave them
} web;

// The kinds of the page's queued events, handed to web.js in the tables.
enum class web_event : int { pointer = 1, wheel = 2, resize = 3, close = 4, focus_gained = 5, focus_lost = 6 };

// The page side (web.js).
extern "C" {
void web_start(const char* tables_json);
void web_failed_step(const char* step);
void web_fatal_report(const char* message);
void web_canvas_css_size(double size[3]);
void web_set_canvas_size(int width, int height);
int web_next_event(int* event);
void web_queue_pointer(int x, int y, int buttons);
int web_keyboard_snapshot(uint8_t* state, char* layout, int* held, int max);
void web_mark_pump();
double web_clock_ms();
int web_page_hidden();
void web_show_cursor(int shown);
int web_max_touch_points();
int web_page_shows_texts();
void web_page_band(const char* json);
void web_page_pause(const char* notice);
}


// ---- the tables the page side reads ----------------------------------------

namespace {

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;  // UTF-8 passes as it is
        }
    }
    out += '"';
}

struct named_number {
    std::string_view name;
    int value;
};

// One "name":value member of the object being written.
void append_member(std::string& out, std::string_view name, int value) {
    if (out.back() != '{') out += ',';
    append_json_string(out, name);
    out += ':' + std::to_string(value);
}

void append_json_object(std::string& out, std::string_view name, std::span<const named_number> members) {
    append_json_string(out, name);
    out += ":{";
    for (const named_number& m : members) append_member(out, m.name, m.value);
    out += '}';
}

constexpr named_number event_kinds[] = {
    {"pointer", static_cast<int>(web_event::pointer)},          {"wheel", static_cast<int>(web_event::wheel)},
    {"resize", static_cast<int>(web_event::resize)},            {"close", static_cast<int>(web_event::close)},
    {"focusGained", static_cast<int>(web_event::focus_gained)}, {"focusLost", static_cast<int>(web_event::focus_lost)},
};

constexpr named_number button_bits[] = {
    {"left", static_cast<int>(mouse_button::left)},
    {"right", static_cast<int>(mouse_button::right)},
    {"middle", static_cast<int>(mouse_button::middle)},
};

const char* use_name(key_use use) {
    switch (use) {
    case key_use::held: return "held";
    case key_use::press: return "press";
    case key_use::modifier: return "modifier";
    case key_use::none: return "none";
    }
    return "none";
}

// The sided codes the snapshots carry for the modifier keys (the neutral pump
// derives the generic Shift, Ctrl and Alt codes from them), by the browser's
// code of each.
bool sided_modifier(const key_entry& k) { return k.code >= vk::lshift && k.code <= vk::ralt; }

void append_modifiers(std::string& out) {
    append_json_string(out, "modifiers");
    out += ":{";
    for (const key_entry& k : keys())
        if (sided_modifier(k)) append_member(out, k.dom_code, k.code);
    out += '}';
}

// KeyboardEvent.code -> virtual-key code for every key that is no letter key
// (letters go by the letter rule, from their positions and what they type):
// every row of the table but the generic modifiers, whose keys are the sided
// rows, and the keypad's Enter, which is Enter to the program.
void append_key_codes(std::string& out) {
    append_json_string(out, "codes");
    out += ":{";
    for (const key_entry& k : keys()) {
        const bool letter = k.dom_code.size() == 4 && k.dom_code.starts_with("Key");
        const bool generic_modifier = k.code == vk::shift || k.code == vk::ctrl || k.code == vk::alt;
        if (!letter && !generic_modifier) append_member(out, k.dom_code, k.code);
    }
    append_member(out, "NumpadEnter", vk::enter);
    out += '}';
}

// Every row of the key table, with what the program said of the key: its
// control's label, what it does and how it acts (none for a key it does not
// describe).
void append_key_rows(std::string& out) {
    append_json_string(out, "keys");
    out += ":[";
    for (const key_entry& k : keys()) {
        key_description d{k.code, "", "", key_use::none};
        for (const key_description& described : described_keys())
            if (described.code == k.code) d = described;
        if (out.back() != '[') out += ',';
        out += "{\"code\":" + std::to_string(k.code) + ",\"name\":";
        append_json_string(out, k.name);
        out += ",\"domCode\":";
        append_json_string(out, k.dom_code);
        out += ",\"label\":";
        append_json_string(out, d.label);
        out += ",\"action\":";
        append_json_string(out, d.action);
        out += ",\"use\":";
        append_json_string(out, use_name(d.use));
        out += '}';
    }
    out += ']';
}

// The KeyboardEvent.code of every key whose browser action the page leaves
// alone, the keypad's Enter with Enter.
void append_kept_codes(std::string& out) {
    append_json_string(out, "kept");
    out += ":[";
    for (const key_entry& k : keys()) {
        if (!k.browser_keeps) continue;
        if (out.back() != '[') out += ',';
        append_json_string(out, k.dom_code);
        if (k.code == vk::enter) {
            out += ',';
            append_json_string(out, "NumpadEnter");
        }
    }
    out += ']';
}

const char* step_name(window_step step) {
    switch (step) {
    case window_step::ready: return "ready";
    case window_step::no_display: return "no_display";
    case window_step::register_class: return "register_class";
    case window_step::create_window: return "create_window";
    case window_step::choose_pixel_format: return "choose_pixel_format";
    case window_step::set_pixel_format: return "set_pixel_format";
    case window_step::create_context: return "create_context";
    case window_step::make_current: return "make_current";
    }
    return "";
}

// The steps of opening the window at which a browser without WebGL fails,
// by name, for the page's advice on its end screen.
void append_graphics_steps(std::string& out) {
    constexpr window_step steps[] = {window_step::choose_pixel_format, window_step::set_pixel_format,
                                     window_step::create_context, window_step::make_current};
    append_json_string(out, "graphicsSteps");
    out += ":[";
    for (window_step step : steps) {
        if (out.back() != '[') out += ',';
        append_json_string(out, step_name(step));
    }
    out += ']';
}

std::string page_tables() {
    std::string out = "{";
    append_json_object(out, "events", event_kinds);
    out += ',';
    append_json_object(out, "buttons", button_bits);
    out += ',';
    append_modifiers(out);
    out += ',';
    append_key_codes(out);
    out += ',';
    append_key_rows(out);
    out += ',';
    append_kept_codes(out);
    out += ',';
    append_graphics_steps(out);
    out += '}';
    return out;
}

// A step of opening the window failed: the page hears which, by name, if a
// fatal report then ends the run.
window_step failed(window_step step) {
    web_failed_step(step_name(step));
    return step;
}

}  // namespace

// ---- display and window ----------------------------------------------------

// The canvas's box in device pixels, and their number to a CSS pixel.
static void canvas_box(int* width, int* height, double* ratio) {
    double size[3] = {0, 0, 1};
    web_canvas_css_size(size);
    *width = static_cast<int>(size[0]);
    *height = static_cast<int>(size[1]);
    *ratio = size[2];
}

// The page is the display: the canvas's place is its own origin. Every run
// asks this first, so the page side starts here.

window_step backend_display_bounds(int* x, int* y, int* width, int* height) {
    if (!web.started) web_start(page_tables().c_str());
    web.started = true;
    *x = 0;
    *y = 0;
    double ratio = 1;
    canvas_box(width, height, &ratio);
    return window_step::ready;
}

scale_facts backend_scale_facts() {
    int width = 0, height = 0;
    double ratio = 1;
    canvas_box(&width, &height, &ratio);
    return {ratio, scale_place::page};
}

window_step backend_open_window(const char*, void*, int, int, int width, int height) {
    web_set_canvas_size(width, height);
    if (!halvex_webgl_create()) return failed(window_step::create_context);
    web.window_open = true;
    set_viewport(width, height);
    return window_step::ready;
}

void backend_swap_buffers() {
    if (!web.window_open) return;
    halvex_webgl_present();
}

void backend_release_context() { web.window_open = false; }

void backend_show_cursor(bool shown) { web_show_cursor(shown ? 1 : 0); }

// The page is always the display; there is no other to choose.
void use_headless_display() {}

// ---- events ----------------------------------------------------------------

int backend_dispatch_messages() {
    int e[4];
    while (web_next_event(e)) {
        switch (static_cast<web_event>(e[0])) {
        case web_event::pointer:
            web.held_buttons = static_cast<uint32_t>(e[3]);
            input_mouse(e[1], e[2], web.held_buttons);
            break;
        case web_event::wheel: input_wheel(e[1]); break;
        case web_event::resize:
            if (web.window_open) {
                int w = 0, h = 0;
                double ratio = 1;
                canvas_box(&w, &h, &ratio);
                web_set_canvas_size(w, h);
                set_viewport(w, h);
            }
            break;
        case web_event::close: run_close_sequence(); break;
        case web_event::focus_gained: input_focus(true); break;
        case web_event::focus_lost: input_focus(false); break;
        }
    }
    web_mark_pump();
    return 1;
}

void backend_wait_for_input(unsigned) {}

bool backend_window_minimised() { return web_page_hidden() != 0; }

void backend_set_topmost() {}

void backend_drop_topmost() {}

void backend_minimise() {}

void backend_keyboard_state(uint8_t state[256]) {
    std::memset(state, 0, 256);
    char layout[26];
    constexpr int most = 64;  // more letter keys than any keyboard holds down at once
    int pairs[2 * most];
    int count = web_keyboard_snapshot(state, layout, pairs, most);
    held_letter_key held[most];
    for (int i = 0; i < count; ++i) held[i] = {pairs[2 * i], static_cast<char>(pairs[2 * i + 1])};
    input_letter_keys(layout, held, count, state);
}

// ---- clock -----------------------------------------------------------------

bool backend_counter_frequency(int64_t* counts_per_second) {
    *counts_per_second = 1000000;
    return true;
}

int64_t backend_counter() { return static_cast<int64_t>(web_clock_ms() * 1000.0); }

uint32_t backend_tick_count() { return static_cast<uint32_t>(static_cast<int64_t>(web_clock_ms())); }

// ---- services --------------------------------------------------------------

// Never asked: the GL strings name no extension with entry points to look up.
void* gl_proc_address(const char*) { return nullptr; }

// The program's folder in the in-memory file system, made at start-up.
bool backend_program_path(char* buffer, unsigned size) {
    static const char path[] = "/home/web_user/halvex";
    if (size < sizeof path) return false;
    std::memcpy(buffer, path, sizeof path);
    return true;
}

bool set_working_dir(const char* path) { return chdir(path) == 0; }

// The in-memory file system keeps no user folders; the program's own folder
// there is always writable, so they are never asked for.
bool backend_user_folder(user_folder, char*, unsigned) { return false; }

touch_screen backend_touch_screen() {
    int points = web_max_touch_points();
    if (points <= 0) return touch_screen::none;
    return points > 1 ? touch_screen::multi : touch_screen::single;
}

// A page cannot move the pointer; the program's idea of where it is moves
// instead, by a move that reaches the next pump as the moved cursor's would.
void backend_set_cursor_pos(int x, int y) { web_queue_pointer(x, y, static_cast<int>(web.held_buttons)); }

bool delete_file(const char* name) { return unlink(name) == 0; }

void platform_sleep_ms(unsigned) {}

// Kept for the page, which shows it on its end screen. The animation frames
// keep the runtime alive, so the run ends here, with the report's status.
void platform_fatal_report(const char* message) {
    web_fatal_report(message);
    emscripten_cancel_main_loop();
    emscripten_force_exit(1);
}

bool page_shows_texts() { return web_page_shows_texts() != 0; }

// {"over": [[length, depth], ...], "beside": [...]} to the page.
void tell_page_band(std::span<const band_step> over, std::span<const band_step> beside) {
    std::string out = "{";
    for (auto [name, steps] : {std::pair{"over", over}, std::pair{"beside", beside}}) {
        if (out.size() > 1) out += ',';
        append_json_string(out, name);
        out += ":[";
        for (size_t i = 0; i < steps.size(); i++)
            out += (i ? ",[" : "[") + std::to_string(steps[i].length) + ',' + std::to_string(steps[i].depth) + ']';
        out += ']';
    }
    out += '}';
    web_page_band(out.c_str());
}

// Told every frame; the page hears of changes only.
void tell_page_pause(const char* notice) {
    static std::string told;
    if (told == notice) return;
    told = notice;
    web_page_pause(notice);
}

uint32_t platform_thread_id() { return 1; }

// A page runs no other program.
int run_program(const char* const*) { return -1; }

bool program_on_path(const char*) { return false; }

// The in-memory file system has one user, this program, so a test and the
// step that follows cannot be come between.
std::FILE* backend_create_new_file(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

int backend_rename_new(const char* from, const char* to) {
    if (access(to, F_OK) == 0) return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}

// web_png.js: the file read out of the in-memory file system as a download.
extern "C" void halvex_web_offer_file(const char* path);

void backend_offer_file(const char* path) { halvex_web_offer_file(path); }

// web_png.js: the browser's own encoder, off the frame, and a download.
extern "C" void halvex_web_png(const uint8_t* pixels, int width, int height, int stride, const char* name);

bool backend_make_png(const uint8_t* pixels, int width, int height, const char* name) {
    halvex_web_png(pixels, width, height, texture_stride(width, 3), name);
    return true;
}

const char* const* backend_png_converters() {
    static const char* const none[] = {nullptr};
    return none;
}
