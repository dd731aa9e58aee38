// A scripted stand-in for the platform backend. A test that includes this
// header (in exactly one file) defines every backend function itself, so the
// real backend is never linked in. Tests queue messages, set the keyboard and
// window state, and read back what the neutral code asked of the backend.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/internal.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

// One waiting message, as the real backends deliver them while dispatching.
enum class fake_message_kind { mouse, wheel, close, quit, focus_lost, focus_gained };
struct fake_message {
    fake_message_kind kind;
    int x = 0, y = 0;     // mouse: position; wheel: x is the steps
    uint32_t held = 0;    // mouse: buttons held (mouse_button bits)
};

struct fake_backend_state {
    // Inputs the test sets.
    std::deque<fake_message> messages;   // delivered by the next dispatch, up to a quit
    uint8_t keys[256] = {};              // the keyboard the next snapshot reports
    char layout[26] = {};                // the letter rule's layout; all unknown (see reset)
    std::vector<held_letter_key> letters;  // letter keys held, for the letter rule
    window_step display_failure = window_step::ready;  // what display_bounds returns
    window_step open_failure = window_step::ready;     // what open_window returns
    bool minimised = false;
    int display_x = 0, display_y = 0;    // the primary display's top-left corner
    int display_width = 1920, display_height = 1080;
    scale_facts scale = {1.0, scale_place::desktop};  // what scale_facts reports
    bool counter_available = true;
    int64_t counter_frequency = 1000000;
    int64_t counter = 0;
    int64_t counter_step = 0;            // added after every counter read
    uint32_t ticks = 0;
    uint32_t thread_id = 4242;
    std::string program_path;            // empty: the path cannot be had
    touch_screen touch = touch_screen::none;
    std::string user_data_folder;        // the OS's record of the user's folders;
    std::string user_pictures_folder;    // empty: none (as on POSIX systems)

    // What the neutral code did.
    std::vector<std::string> calls;      // every backend call by name, in order
    std::vector<unsigned> sleeps;
    std::vector<std::string> current_dirs;  // every folder made current
    int window_x = -1, window_y = -1, window_width = -1, window_height = -1;  // as opened
    int counter_reads = 0;
    int cursor_x = -1, cursor_y = -1;    // where the pointer was last warped, drawable pixels

    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls) n += c == name;
        return n;
    }
};

inline fake_backend_state fake;

// Puts every piece of neutral input state back to its start values.
inline void reset_platform_state() {
    fake = fake_backend_state{};
    std::memset(fake.layout, letter_unknown, sizeof fake.layout);
    std::memset(key_state(), 0, sizeof key_state());
    std::memset(prev_key_state(), 0, sizeof prev_key_state());
    mouse_x = mouse_y = mouse_buttons = 0;
    mouse_latch() = 1;
    quit_requested() = 0;
    minimise_pending() = 0;
    input_focus(true);
    input_use_script(nullptr, 0);
    override_scale(0);
    screen_scale = 1;
}

window_step backend_display_bounds(int* x, int* y, int* width, int* height) {
    fake.calls.push_back("display_bounds");
    *x = fake.display_x;
    *y = fake.display_y;
    *width = fake.display_width;
    *height = fake.display_height;
    return fake.display_failure;
}
window_step backend_open_window(const char*, void*, int x, int y, int width, int height) {
    fake.calls.push_back("open_window");
    fake.window_x = x;
    fake.window_y = y;
    fake.window_width = width;
    fake.window_height = height;
    return fake.open_failure;
}
void backend_swap_buffers() { fake.calls.push_back("swap_buffers"); }
void backend_release_context() { fake.calls.push_back("release_context"); }
scale_facts backend_scale_facts() { return fake.scale; }
void backend_show_cursor(bool shown) { fake.calls.push_back(shown ? "show_cursor" : "hide_cursor"); }
void use_headless_display() { fake.calls.push_back("use_headless_display"); }

int backend_dispatch_messages() {
    fake.calls.push_back("dispatch");
    while (!fake.messages.empty()) {
        fake_message m = fake.messages.front();
        fake.messages.pop_front();
        switch (m.kind) {
        case fake_message_kind::mouse: input_mouse(m.x, m.y, m.held); break;
        case fake_message_kind::wheel: input_wheel(m.x); break;
        case fake_message_kind::close: run_close_sequence(); break;
        case fake_message_kind::quit: return 0;
        case fake_message_kind::focus_lost: input_focus(false); break;
        case fake_message_kind::focus_gained: input_focus(true); break;
        }
    }
    return 1;
}
void backend_wait_for_input(unsigned) { fake.calls.push_back("wait"); }
bool backend_window_minimised() {
    fake.calls.push_back("minimised?");
    return fake.minimised;
}
void backend_set_topmost() { fake.calls.push_back("topmost"); }
void backend_drop_topmost() { fake.calls.push_back("drop topmost"); }
void backend_minimise() { fake.calls.push_back("minimise"); }
void backend_keyboard_state(uint8_t state[256]) {
    fake.calls.push_back("keyboard");
    std::memcpy(state, fake.keys, 256);
    input_letter_keys(fake.layout, fake.letters.data(), static_cast<int>(fake.letters.size()), state);
}

bool backend_counter_frequency(int64_t* counts_per_second) {
    fake.calls.push_back("counter_frequency");
    *counts_per_second = fake.counter_frequency;
    return fake.counter_available;
}
int64_t backend_counter() {
    ++fake.counter_reads;
    int64_t c = fake.counter;
    fake.counter += fake.counter_step;
    return c;
}
uint32_t backend_tick_count() { return fake.ticks; }

void* gl_proc_address(const char*) { return nullptr; }
bool backend_program_path(char* buffer, unsigned size) {
    if (fake.program_path.empty() || fake.program_path.size() >= size) return false;
    std::memcpy(buffer, fake.program_path.c_str(), fake.program_path.size() + 1);
    return true;
}
bool set_working_dir(const char* path) {
    fake.current_dirs.push_back(path);
    return true;
}
touch_screen backend_touch_screen() { return fake.touch; }
void backend_set_cursor_pos(int x, int y) {
    fake.calls.push_back("set_cursor_pos");
    fake.cursor_x = x;
    fake.cursor_y = y;
}
bool delete_file(const char*) { return false; }
void platform_sleep_ms(unsigned milliseconds) { fake.sleeps.push_back(milliseconds); }
void platform_fatal_report(const char*) {}
uint32_t platform_thread_id() { return fake.thread_id; }
int run_program(const char* const*) { return -1; }
bool program_on_path(const char*) { return false; }
// Portable stand-ins: the fake's tests run one process at a time.
std::FILE* backend_create_new_file(const char* name) {
    if (std::FILE* existing = std::fopen(name, "rb")) {
        std::fclose(existing);
        errno = EEXIST;
        return nullptr;
    }
    return std::fopen(name, "wb");
}
int backend_rename_new(const char* from, const char* to) {
    if (std::FILE* existing = std::fopen(to, "rb")) {
        std::fclose(existing);
        return EEXIST;
    }
    return std::rename(from, to) == 0 ? 0 : errno;
}
void backend_offer_file(const char*) {}
bool backend_make_png(const uint8_t*, int, int, const char*) { return false; }
const char* const* backend_png_converters() {
    static const char* const none[] = {nullptr};
    return none;
}
bool backend_user_folder(user_folder which, char* buffer, unsigned size) {
    const std::string& folder = which == user_folder::data ? fake.user_data_folder : fake.user_pictures_folder;
    if (folder.empty() || folder.size() >= size) return false;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return true;
}
