// The whole-number scale: how many device pixels of the drawable one logical
// pixel covers. screen_width x screen_height, every drawing call, the mouse and
// every layout rule are in logical pixels; set_viewport maps them onto the
// drawable. The rule that picks the scale is here, once, for every platform;
// the backends only say what their platform tells (backend_scale_facts).
#pragma once

// Device pixels per logical pixel, at least 1, and the drawable itself in
// device pixels (what a screenshot holds).
extern int screen_scale;
extern int drawable_width;
extern int drawable_height;

// Where the program is shown: a desktop, where the logical height is kept at
// 540 or more wherever a smaller scale keeps it there, or the page, whose
// small boxes take a compact layout instead.
enum class scale_place { desktop, page };

// What a platform tells about its screen: its own ratio of device pixels to
// the desktop's (or the browser's CSS) pixels: the window's DPI / 96, the
// drawable's size / the window's, Xft.dpi / 96, GDK_SCALE, devicePixelRatio;
// 1 where it tells nothing.
struct scale_facts {
    double ratio;
    scale_place place;
};

// The scale for a drawable `drawable_height` device pixels high: the smallest
// whole number that makes a texel at least one of the platform's own pixels
// and at least floor(height / 1080) of them (so a 4K screen at 100 % gets 2),
// then, on the desktop, lowered while the logical height would fall below 540.
int decide_scale(scale_facts facts, int drawable_height);

// A scale that replaces the rule (HALVEX_SCALE, halvex-replay's --scale); 0
// gives the choice back to the rule.
void override_scale(int scale);
// The scale a text such as HALVEX_SCALE's names: a whole number from 1 to
// max_scale, or 0 when it names none.
constexpr int max_scale = 8;
int parse_scale(const char* text);
// Takes HALVEX_SCALE's value (null when unset) as the override unless one is
// set already; a value that names no scale is said so on standard error and
// left alone.
void read_scale_variable(const char* named);
