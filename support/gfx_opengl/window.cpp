// The window and its GL context as the program sees them: the logical and
// drawable size globals, opening (size, initial GL state, pixel projection),
// the viewport and the scale kept in step with size changes, presentation and
// the close sequence.
#include "window.h"

#include "backend.h"
#include "gl.h"
#include "internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int screen_width = 0;
int screen_height = 1;

static int override_width = -1;
static int override_height = -1;
static bool presented_once = false;

void override_display_size(int width, int height) {
    override_width = width;
    override_height = height;
}

// With HALVEX_TRACE_SCALE set (to anything but empty), every change of the
// scale or the drawable is written to standard error:
// "scale: 2 drawable 3840x2160 logical 1920x1080". The end-to-end tests read it.
static void trace_scale() {
    static const bool tracing = [] {
        const char* v = std::getenv("HALVEX_TRACE_SCALE");
        return v && *v;
    }();
    static int traced[3] = {0, 0, 0};
    if (!tracing || (traced[0] == screen_scale && traced[1] == drawable_width && traced[2] == drawable_height))
        return;
    traced[0] = screen_scale;
    traced[1] = drawable_width;
    traced[2] = drawable_height;
    std::fprintf(stderr, "scale: %d drawable %dx%d logical %dx%d\n", screen_scale, drawable_width, drawable_height,
                 screen_width, screen_height);
    std::fflush(stderr);
}

void set_viewport(int width, int height) {
    drawable_width = width;
    drawable_height = height < 1 ? 1 : height;
    // A minimised window's empty drawable keeps the scale it had.
    if (width > 0 && height > 0) screen_scale = decide_scale(backend_scale_facts(), height);
    const int k = screen_scale;
    screen_width = width / k;
    screen_height = height / k < 1 ? 1 : height / k;
    // The logical pixels cover the drawable from its top-left corner, k device
    // pixels to each; a fringe narrower than k at the right and bottom stays black.
    glViewport(0, drawable_height - screen_height * k, screen_width * k, screen_height * k);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    int half = screen_height / 2;
    glOrtho(0.0, screen_width, screen_height, 0.0, half, -half);
    glMatrixMode(GL_MODELVIEW);
    glPointSize(static_cast<float>(k));
    glLineWidth(static_cast<float>(k));
    trace_scale();
}

window_step open_window(const char* title, void* instance) {
    // The window goes where the primary display is, which need not be the
    // desktop's origin when another monitor lies left of or above it.
    int x = 0, y = 0, width = override_width, height = override_height;
    if (width < 0 || height < 0) {
        window_step failed = backend_display_bounds(&x, &y, &width, &height);
        if (failed != window_step::ready) return failed;
    }
    screen_width = width;
    screen_height = height < 1 ? 1 : height;
    if (width == 0 || height == 0) return window_step::no_display;
    read_scale_variable(std::getenv("HALVEX_SCALE"));
    drawable_width = width;
    drawable_height = height;

    std::memset(key_state(), 0, sizeof key_state());
    std::memset(prev_key_state(), 0, sizeof prev_key_state());

    window_step failed = backend_open_window(title, instance, x, y, width, height);
    if (failed != window_step::ready) return failed;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_COLOR_MATERIAL);
    // Unknown to plain GL 1.x contexts: that records a GL error and is harmless.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    set_viewport(drawable_width, drawable_height);
    glLoadIdentity();
    backend_show_cursor(false);
    return window_step::ready;
}

void present_frame() {
    glFinish();
    backend_swap_buffers();
    if (!presented_once) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        presented_once = true;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void run_close_sequence() {
    backend_release_context();
    quit_requested() = 1;
}
