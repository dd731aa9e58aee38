// The full-screen window and its GL context as the program sees them: the
// drawable size, opening, the viewport with its pixel projection,
// presentation and the close sequence.
#pragma once
#include "scale.h"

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
// Runs the close sequence: releases the context and sets the quit flag.
void run_close_sequence();
// Replaces the display size open_window reads (halvex-replay's --size).
void override_display_size(int width, int height);
