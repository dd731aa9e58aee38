// Input as the program sees it: the once-per-frame event pump, the keys held
// and pressed by their virtual-key codes (the vk:: constants of the key
// table), the mouse, and scripted input standing in for both.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "key_table.h"

extern int mouse_x, mouse_y;   // last mouse message, window pixels
extern int mouse_buttons;      // 1 left, 2 right, 16 middle, 4/8 wheel this frame

// How a key acts in the program.
enum class key_use : uint8_t {
    held,      // acts while held
    press,     // acts once per press
    modifier,  // changes what another key does (Ctrl, Alt)
    none,      // the program does not act on it
};
// A key as the program describes it, for a platform that shows the keys (the
// browser's page builds its on-screen controls from them): the short label of
// its control (empty: no control), what it does, and how it acts.
struct key_description {
    uint8_t code;
    std::string_view label;
    std::string_view action;
    key_use use;
};
// The program's keys, described once before the window opens; the span is
// kept, not copied. A key not described is one the program does not act on.
void describe_keys(std::span<const key_description> keys);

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

// A demonstration: a script played as the keyboard and mouse (over the replay's
// script, where there is one) from the next pump on, its first tick that pump,
// until it has played its last event and every key it holds is up again, or
// until the user's own input comes: a key going down or a button pressed,
// which then acts from that pump on. A null script ends it at once. The key
// kept (or -1) stays the user's meanwhile, and takes nothing over.
void input_play_demo(const script_event* events, uint32_t count, int kept_key);
bool input_demo_playing();
