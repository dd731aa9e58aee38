// Input state: the once-per-frame event pump with its keyboard snapshots, the
// mouse state fed by the backend's messages, the Alt+Tab minimising, the keys
// let go when the window goes to the background, the letter-layout rule, and
// the scripted input that stands in for the keyboard and mouse during replays.
#include "input.h"

#include "backend.h"
#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int mouse_x = 0, mouse_y = 0;
int mouse_buttons = 0;

static uint8_t snapshot[256];
static uint8_t prev_snapshot[256];
static int latch = 1;
static int quit = 0;
// Set by Alt+Tab or a lost focus until the window is found minimised: the
// window is minimised at every pump and not put on top meanwhile.
static uint8_t minimising = 0;

uint8_t (&key_state())[256] { return snapshot; }
uint8_t (&prev_key_state())[256] { return prev_snapshot; }
int& mouse_latch() { return latch; }
int& quit_requested() { return quit; }
uint8_t& minimise_pending() { return minimising; }

constexpr int wheel_forward = 4, wheel_backward = 8, wheel_bits = wheel_forward | wheel_backward;
constexpr uint32_t button_bits = mouse_button::left | mouse_button::right | mouse_button::middle;

// Set from a focus-lost message until the focus comes back.
static bool unfocused = false;

// A script being played: its events, the next one to deliver, its virtual
// keyboard and the keys pressed (down for one pump only) at the previous pump.
struct script_player {
    const script_event* events = nullptr;
    uint32_t count = 0;
    uint32_t next = 0;
    uint8_t keys[256] = {};
    bool pressed[256] = {};

    void start(const script_event* e, uint32_t n) {
        events = e;
        count = e ? n : 0;
        next = 0;
        std::memset(keys, 0, sizeof keys);
        std::memset(pressed, 0, sizeof pressed);
    }
};

// Scripted input (halvex-replay's), and the pumps made since it was installed.
static script_player replay_script;
static const script_event*& script = replay_script.events;
static uint32_t pump_count = 0;

void input_use_script(const script_event* events, uint32_t count) {
    replay_script.start(events, count);
    pump_count = 0;
}

// A demonstration: a second script played over the keyboard (or over the
// replay's script), with its own ticks, until it ends or input of the user's
// own comes: a key going down or a button pressed.
static script_player demo_script;
static uint32_t demo_pumps = 0;
static uint8_t user_snapshot[256];
static int user_buttons = 0;
static int user_key_kept = -1;

void input_play_demo(const script_event* events, uint32_t count, int kept_key) {
    demo_script.start(events, count);
    user_key_kept = kept_key;
    demo_pumps = 0;
    // Keys already held (the one that started it) are not the user's new input.
    std::memcpy(user_snapshot, snapshot, sizeof user_snapshot);
    user_buttons = mouse_buttons & static_cast<int>(button_bits);
}

bool input_demo_playing() { return demo_script.events != nullptr; }

uint32_t input_tick() { return pump_count; }

// The mouse at a place in logical pixels, as a script gives it.
static void mouse_at(int x, int y, uint32_t held_mask) {
    // Kept as the 16-bit words a mouse message carries: 0 to 65535.
    mouse_x = x & 0xFFFF;
    mouse_y = y & 0xFFFF;
    int held = static_cast<int>(held_mask & button_bits);
    if (held == 0)
        latch = 0;
    else if (latch)
        return;
    mouse_buttons = (mouse_buttons & wheel_bits) | held;
}

// Releases last pump's pressed keys, then plays every event due by this tick.
static void play_script(script_player& p, uint32_t tick) {
    for (int k = 0; k < 256; ++k) {
        if (p.pressed[k]) p.keys[k] &= 0x7F;
        p.pressed[k] = false;
    }
    while (p.next < p.count && p.events[p.next].tick <= tick) {
        const script_event& e = p.events[p.next++];
        switch (e.action) {
        case script_action::down: p.keys[e.key] |= 0x80; p.pressed[e.key] = false; break;
        case script_action::up: p.keys[e.key] &= 0x7F; p.pressed[e.key] = false; break;
        case script_action::press: p.keys[e.key] |= 0x80; p.pressed[e.key] = true; break;
        case script_action::mouse:
            mouse_at(e.x, e.y, static_cast<uint32_t>(e.buttons));
            break;
        }
    }
}

// While a demonstration plays, the keys the user holds (the keyboard's, or the
// replay script's) are kept aside: one going down, or a button pressed, ends
// the demonstration and they are the keys again from this pump on. So does
// the demonstration's own end, once its last event has been played and every
// key it pressed is up again.
static void play_demo(uint8_t state[256]) {
    bool user_input = (mouse_buttons & static_cast<int>(button_bits) & ~user_buttons) != 0;
    for (int k = 0; k < 256 && !user_input; ++k)
        user_input = k != user_key_kept && (state[k] & ~user_snapshot[k] & 0x80) != 0;
    std::memcpy(user_snapshot, state, sizeof user_snapshot);
    user_buttons = mouse_buttons & static_cast<int>(button_bits);
    if (user_input) {
        demo_script.start(nullptr, 0);
        return;
    }
    play_script(demo_script, demo_pumps++);
    std::memcpy(state, demo_script.keys, sizeof demo_script.keys);
    if (user_key_kept >= 0) state[user_key_kept] |= user_snapshot[user_key_kept];
    bool held = false;
    for (int k = 0; k < 256 && !held; ++k) held = (demo_script.keys[k] & 0x80) != 0;
    if (demo_script.next == demo_script.count && !held) demo_script.start(nullptr, 0);
}

// Either side of Shift, Ctrl or Alt also sets the generic code.
static void merge_sided_modifiers(uint8_t state[256]) {
    constexpr int pairs[3][3] = {{vk::shift, vk::lshift, vk::rshift},
                                 {vk::ctrl, vk::lctrl, vk::rctrl},
                                 {vk::alt, vk::lalt, vk::ralt}};
    for (const auto& p : pairs)
        if ((state[p[1]] | state[p[2]]) & 0x80) state[p[0]] |= 0x80;
}

// With HALVEX_TRACE_KEYS set (to anything but empty), every snapshot of the
// keyboard (or the replay's script) that differs from the one before is
// written to standard error as the codes held, in hex: "keys: 10 a0"; while a
// demonstration plays, these are the user's keys, not the ones it plays. Off
// by default; the end-to-end key tests read it.
static void trace_snapshot(const uint8_t state[256]) {
    static const bool tracing = [] {
        const char* v = std::getenv("HALVEX_TRACE_KEYS");
        return v && *v;
    }();
    static uint8_t traced[256];
    if (!tracing || std::memcmp(state, traced, sizeof traced) == 0) return;
    std::memcpy(traced, state, sizeof traced);
    std::fputs("keys:", stderr);
    for (int k = 0; k < 256; ++k)
        if (state[k] & 0x80) std::fprintf(stderr, " %02x", k);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// A window in the background holds no keys: one let go of there would never
// be seen going up, and a magnet would stay on while another program is used.
static void release_keys() {
    std::memcpy(prev_snapshot, snapshot, sizeof snapshot);
    std::memset(snapshot, 0, sizeof snapshot);
    trace_snapshot(snapshot);
}

// Another window took the focus (a window manager's Alt+Tab, a click): as
// after our own Alt+Tab, minimise and stop claiming the top, and give the top
// up at once, since a window manager keeps a window that is always on top
// over the active one. Given the focus again, even without having been
// minimised, the top is ours again.
void input_focus(bool focused) {
    unfocused = !focused;
    minimising = unfocused ? 1 : 0;
    if (unfocused) backend_drop_topmost();
}

int pump_events() {
    uint32_t tick = pump_count++;
    mouse_buttons &= ~wheel_bits;
    if (script) play_script(replay_script, tick);

    if (!backend_dispatch_messages()) {
        quit = 1;
        return 1;
    }
    if (backend_window_minimised()) {
        minimising = 0;
        release_keys();
        return quit;
    }
    if (!minimising && !unfocused) backend_set_topmost();

    if (unfocused && !script) {
        release_keys();
    } else {
        std::memcpy(prev_snapshot, snapshot, sizeof snapshot);
        if (script)
            std::memcpy(snapshot, replay_script.keys, sizeof snapshot);
        else
            backend_keyboard_state(snapshot);
        merge_sided_modifiers(snapshot);
        trace_snapshot(snapshot);
        if (input_demo_playing()) {
            play_demo(snapshot);
            merge_sided_modifiers(snapshot);
        }
    }

    if ((snapshot[vk::alt] & 0x80) && (snapshot[vk::tab] & 0x80)) {
        minimising = 1;
        backend_minimise();
    } else if (minimising) {
        backend_minimise();
    }
    return quit;
}

static std::span<const key_description> descriptions;

void describe_keys(std::span<const key_description> keys) { descriptions = keys; }

std::span<const key_description> described_keys() { return descriptions; }

bool key_held(int k) { return (snapshot[k & 0xFF] & 0x80) != 0; }

bool key_pressed(int k) { return ((~prev_snapshot[k & 0xFF] & snapshot[k & 0xFF]) & 0x80) != 0; }

void input_mouse(int x, int y, uint32_t held_mask) { mouse_at(x / screen_scale, y / screen_scale, held_mask); }

void input_wheel(int steps) {
    if (steps > 0) mouse_buttons |= wheel_forward;
    if (steps < 0) mouse_buttons |= wheel_backward;
}

// On a layout whose letter keys carry Latin letters (QWERTY, AZERTY, QWERTZ,
// Dvorak, Turkish-Q) a letter's code follows the layout, wherever its key is,
// and a key that types no Latin letter gives none. On a layout of another
// script (Russian, Greek) the letter keys carry no Latin letter, and each
// keeps the code of its position on the US layout. Which of the two is
// decided by one vote over the whole layout: letters follow it when at least
// half of the positions the backend can tell type a Latin letter.
void input_letter_keys(const char layout[26], const held_letter_key* held, int count, uint8_t state[256]) {
    int told = 0, latin = 0;
    for (int p = 0; p < 26; ++p) {
        if (layout[p] == letter_unknown) continue;
        ++told;
        latin += layout[p] >= 'A' && layout[p] <= 'Z';
    }
    const bool by_position = latin * 2 < told;
    for (int i = 0; i < count; ++i) {
        const held_letter_key& k = held[i];
        if (by_position) {
            if (k.position >= 0 && k.position < 26) state['A' + k.position] = 0x80;
        } else if (k.letter >= 'A' && k.letter <= 'Z') {
            state[static_cast<uint8_t>(k.letter)] = 0x80;
        }
    }
}
