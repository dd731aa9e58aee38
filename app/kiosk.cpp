// Kiosk mode: the idle time and the argument that turns the mode on.
#include "kiosk.h"

#include <charconv>

#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/input.h"

// Idleness is measured by polling: each poll compares the mouse with its recorded state and scans
// for held keys, input restamps last_input, and the limit is tested against the time since that
// stamp.
static double idle_limit = 0;  // 0: kiosk mode is off
static double last_input = 0;
static int last_mouse_x, last_mouse_y, last_mouse_buttons;

double kiosk_argument(std::string_view argument) {
    constexpr std::string_view option = "--kiosk", with_value = "--kiosk=";
    if (argument == option) return kiosk_default_idle_seconds;
    if (argument.substr(0, with_value.size()) != with_value) return 0;
    std::string_view value = argument.substr(with_value.size());
    long whole = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), whole);
    // Parsing stops at the first character that is not a digit, so "90s" leaves end short of the
    // text and gives -1, while "90" gives 90.
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || whole < 1 || whole > 86400)
        return -1;
    return static_cast<double>(whole);
}

void enter_kiosk_mode(double idle_seconds) { idle_limit = idle_seconds; }

bool in_kiosk_mode() { return idle_limit > 0; }

static bool input_came() {
    bool moved = mouse_x != last_mouse_x || mouse_y != last_mouse_y || mouse_buttons != last_mouse_buttons;
    // Stored on every poll, so one movement counts as input once.
    last_mouse_x = mouse_x;
    last_mouse_y = mouse_y;
    last_mouse_buttons = mouse_buttons;
    if (moved) return true;
    for (int k = 0; k < 256; k++)
        if (key_held(k)) return true;
    return false;
}

bool kiosk_idle() {
    if (!in_kiosk_mode()) return false;
    if (input_came()) last_input = get_time();
    return get_time() - last_input >= idle_limit;
}

void restart_kiosk_idle_time() {
    last_input = get_time();
    // Otherwise a mouse change from before the restart would count as input at the next poll.
    last_mouse_x = mouse_x;
    last_mouse_y = mouse_y;
    last_mouse_buttons = mouse_buttons;
}
