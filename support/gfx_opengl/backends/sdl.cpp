// The SDL2 backend (Linux and other POSIX systems): the functions of backend.h
// and nothing else.
//
// Implements:
//  - display and window: the primary display's bounds (display 0, which SDL
//    lists first: on X11 the RandR primary output) with its desktop-mode
//    size; one borderless window at the given place and size with a
//    double-buffered RGB 8/8/8 compatibility-profile GL context, depth 32
//    where offered, else 24; buffer swap; context release; cursor
//    visibility; the offscreen driver; the window's class (the desktop
//    entry's id); on Wayland a desktop full-screen window, which a
//    compositor neither tiles nor shrinks, or at a fractional output scale,
//    where the desktop window's drawable is rounded a pixel past the
//    output, a full-screen window in the output's own mode.
//  - the scale's facts: the drawable's size / the window's where they differ
//    (Wayland's output scale; at a fractional one the output's mode over its
//    logical size), else on X11 the larger of Xft.dpi / 96 and
//    GDK_SCALE.
//  - events: non-blocking drain of the SDL queue (size change -> set_viewport
//    with the drawable size, close request -> run_close_sequence, SDL_QUIT ->
//    the quit message, mouse motion/buttons -> input_mouse, wheel ->
//    input_wheel, focus gained/lost -> input_focus, key down/up -> the keys
//    held); a wait for the next event with a timeout; the minimised flag;
//    always-on-top, given and given up; minimising; the 256-byte
//    keyboard snapshot by Windows virtual-key code, each key-table row's code
//    at the scancode of its place (vk_by_scancode), the letters from SDL's
//    keymap through the neutral letter rule.
//  - clock: SDL's performance counter and millisecond ticks.
//  - services: GL entry points, /proc/self/exe, chdir, touch screens from
//    SDL's touch devices, pointer warp, unlink, SDL_Delay, SDL_ThreadID,
//    posix_spawnp + waitpid (no shell) and a PATH search.
//  - user folders: none (the XDG rules are neutral code).
//  - files that never replace another: open with O_EXCL, renameat2 with
//    RENAME_NOREPLACE (a hard link and unlink where the file system lacks it).
//  - pictures: files, converted by ImageMagick 7's `magick` or version 6's
//    `convert`.
// Does not implement:
//  - display-mode changes (the window takes the desktop size as it is),
//    window re-creation.
//  - the generic Shift/Ctrl/Alt codes 0x10-0x12: the neutral pump derives them
//    from the sided codes 0xA0-0xA5 this file reports.
//  - lock-key toggle bits (bit 0) of the Windows keyboard state.
//  - a size notification on minimise: SDL reports no 0 x 0 size there.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string_view>

#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/key_table.h"

extern char** environ;

static SDL_Window* window = nullptr;
static SDL_GLContext context = nullptr;
static bool video_ready = false;

static void sdl_complaint(const char* what) { std::fprintf(stderr, "%s: %s\n", what, SDL_GetError()); }

// Unless a driver was named, only drivers that show something on a screen:
// SDL would otherwise fall back to its offscreen driver when there is no
// display, and the program would run unseen instead of reporting the failure.
// A name that is empty (SDL_VIDEODRIVER set to nothing) names no driver.
static void choose_display_drivers() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named && *named) return;
    char list[256] = "";
    for (int i = 0, n = SDL_GetNumVideoDrivers(); i < n; ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") || !std::strcmp(name, "evdev")) continue;
        if (std::strlen(list) + std::strlen(name) + 2 > sizeof list) break;
        if (*list) std::strcat(list, ",");
        std::strcat(list, name);
    }
    // Above the environment, which SDL would otherwise prefer even when empty.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list, SDL_HINT_OVERRIDE);
}

static window_step ensure_video() {
    if (video_ready) return window_step::ready;
    // A close request runs the close sequence only, as on the other platforms;
    // SDL_QUIT then means a quit from outside (a signal or the session ending).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's class (WM_CLASS on X11, the app id on Wayland) is the
    // desktop entry's id, which docks and task bars match the window by. SDL
    // reads both from the environment; a value the user set stays.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", HALVEX_APP_ID, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", HALVEX_APP_ID, 0);
    choose_display_drivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        sdl_complaint("SDL_Init(SDL_INIT_VIDEO)");
        return window_step::register_class;
    }
    video_ready = true;
    return window_step::ready;
}

// ---- display and window ----------------------------------------------------

window_step backend_display_bounds(int* x, int* y, int* width, int* height) {
    *x = *y = *width = *height = 0;
    window_step video = ensure_video();
    if (video != window_step::ready) return video;
    SDL_Rect bounds;
    SDL_DisplayMode mode;
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        sdl_complaint("SDL display 0");
        return window_step::ready;
    }
    *x = bounds.x;
    *y = bounds.y;
    *width = mode.w;
    *height = mode.h;
    return window_step::ready;
}

// The window's size in its own coordinates and its drawable's in pixels; they
// differ where the desktop scales windows (Wayland's output scale).
struct window_sizes {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    bool differ() const { return ww > 0 && wh > 0 && dw > 0 && dh > 0 && (ww != dw || wh != dh); }
};
static window_sizes window_and_drawable() {
    window_sizes s;
    SDL_GetWindowSize(window, &s.ww, &s.wh);
    SDL_GL_GetDrawableSize(window, &s.dw, &s.dh);
    return s;
}

static bool on_wayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && !std::strcmp(driver, "wayland");
}

// The output's device pixels over its logical size where the window was put
// into the output's own mode (a fractional output scale); 0 elsewhere.
static double output_mode_ratio = 0;

// A desktop full-screen window at a fractional output scale gets a drawable
// of its logical size times the scale, rounded on each side (2560 x 1441 on a
// 2560 x 1440 output at 1.5), which the compositor squeezes back into the
// output. The output's own mode, SDL's first, is its size in pixels: a
// full-screen window in that mode has exactly that drawable.
static void fit_drawable_to_output() {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode native{}, desktop{};
    if (display < 0 || SDL_GetDisplayMode(display, 0, &native) != 0 ||
        SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.h <= 0)
        return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w == native.w && h == native.h) return;
    if (SDL_SetWindowDisplayMode(window, &native) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
        return;
    output_mode_ratio = static_cast<double>(native.h) / desktop.h;
}

// Xft.dpi / 96 from the X server's resources (what xrdb sets), 1 without it.
static double xft_ratio() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
    const char* resources = XResourceManagerString(info.info.x11.display);
    for (const char* line = resources; line && *line;) {
        if (!std::strncmp(line, "Xft.dpi:", 8)) {
            double dpi = std::strtod(line + 8, nullptr);
            return dpi > 0 ? dpi / 96 : 1;
        }
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
#endif
    return 1;
}

scale_facts backend_scale_facts() {
    scale_facts facts = {1.0, scale_place::desktop};
    if (!window) return facts;
    if (output_mode_ratio > 0) {
        facts.ratio = output_mode_ratio;
        return facts;
    }
    window_sizes sizes = window_and_drawable();
    if (sizes.differ()) {
        facts.ratio = static_cast<double>(sizes.dh) / sizes.wh;
        return facts;
    }
    facts.ratio = xft_ratio();
    const char* gdk = std::getenv("GDK_SCALE");
    const double gdk_scale = gdk ? std::atoi(gdk) : 0;
    if (gdk_scale > facts.ratio) facts.ratio = gdk_scale;
    return facts;
}

static bool set_gl_attributes(int depth_bits) {
    return SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) == 0 && SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) == 0 && SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0 &&
           SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) == 0;
}

window_step backend_open_window(const char* title, void*, int x, int y, int width, int height) {
    window_step video = ensure_video();
    if (video != window_step::ready) return video;
    if (SDL_GL_LoadLibrary(nullptr) != 0 || !set_gl_attributes(32)) {
        sdl_complaint("OpenGL");
        return window_step::choose_pixel_format;
    }
    // A plain window of the screen's size is tiled or shrunk by a Wayland
    // compositor; one asking for desktop full screen is left covering it.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN |
                         (on_wayland() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!window) {
        // No 32-bit depth visual: take the 24 bits every GL driver offers.
        if (!set_gl_attributes(24)) {
            sdl_complaint("SDL_GL_SetAttribute");
            return window_step::choose_pixel_format;
        }
        window = SDL_CreateWindow(title, x, y, width, height, flags);
    }
    if (!window) {
        sdl_complaint("SDL_CreateWindow");
        return window_step::create_window;
    }
    if (on_wayland()) fit_drawable_to_output();
    context = SDL_GL_CreateContext(window);
    if (!context) {
        sdl_complaint("SDL_GL_CreateContext");
        return window_step::create_context;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        sdl_complaint("SDL_GL_MakeCurrent");
        return window_step::make_current;
    }
    // The format actually given must still be RGB with a depth buffer.
    int red = 0, depth = 0;
    if (SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red) != 0 || SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth) != 0 ||
        red < 8 || depth < 16) {
        std::fprintf(stderr, "OpenGL format: red %d bits, depth %d bits\n", red, depth);
        return window_step::set_pixel_format;
    }
    SDL_StopTextInput();
    int drawable_w = 0, drawable_h = 0;
    SDL_GL_GetDrawableSize(window, &drawable_w, &drawable_h);
    set_viewport(drawable_w, drawable_h);
    return window_step::ready;
}

void backend_swap_buffers() {
    if (context) SDL_GL_SwapWindow(window);
}

void backend_release_context() {
    if (!context) return;
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    context = nullptr;
}

void backend_show_cursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void use_headless_display() { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE); }

// ---- events ----------------------------------------------------------------

// Window coordinates to drawable pixels (they differ on scaled displays).
static void to_pixels(int x, int y, int* px, int* py) {
    window_sizes sizes = window_and_drawable();
    if (sizes.differ()) {
        x = static_cast<int>(static_cast<int64_t>(x) * sizes.dw / sizes.ww);
        y = static_cast<int>(static_cast<int64_t>(y) * sizes.dh / sizes.wh);
    }
    *px = x;
    *py = y;
}

static uint32_t held_buttons(Uint32 sdl_mask) {
    return ((sdl_mask & SDL_BUTTON_LMASK) ? mouse_button::left : 0) |
           ((sdl_mask & SDL_BUTTON_RMASK) ? mouse_button::right : 0) |
           ((sdl_mask & SDL_BUTTON_MMASK) ? mouse_button::middle : 0);
}

static void mouse_message(int x, int y, Uint32 sdl_mask) {
    int px, py;
    to_pixels(x, y, &px, &py);
    input_mouse(px, py, held_buttons(sdl_mask));
}

// SDL's scancode for each place a key of the key table names
// (KeyboardEvent.code), but the letter keys' (see backend_keyboard_state).
struct place_scancode {
    std::string_view place;
    SDL_Scancode scancode;
};
constexpr place_scancode scancodes_by_place[] = {
    {"Digit0", SDL_SCANCODE_0}, {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3}, {"Digit4", SDL_SCANCODE_4}, {"Digit5", SDL_SCANCODE_5},
    {"Digit6", SDL_SCANCODE_6}, {"Digit7", SDL_SCANCODE_7}, {"Digit8", SDL_SCANCODE_8},
    {"Digit9", SDL_SCANCODE_9}, {"Equal", SDL_SCANCODE_EQUALS}, {"Minus", SDL_SCANCODE_MINUS},
    {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB}, {"Enter", SDL_SCANCODE_RETURN},
    {"Pause", SDL_SCANCODE_PAUSE}, {"Escape", SDL_SCANCODE_ESCAPE}, {"Space", SDL_SCANCODE_SPACE},
    {"PageUp", SDL_SCANCODE_PAGEUP}, {"PageDown", SDL_SCANCODE_PAGEDOWN}, {"End", SDL_SCANCODE_END},
    {"Home", SDL_SCANCODE_HOME}, {"ArrowLeft", SDL_SCANCODE_LEFT}, {"ArrowUp", SDL_SCANCODE_UP},
    {"ArrowRight", SDL_SCANCODE_RIGHT}, {"ArrowDown", SDL_SCANCODE_DOWN}, {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE}, {"Numpad0", SDL_SCANCODE_KP_0}, {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2}, {"Numpad3", SDL_SCANCODE_KP_3}, {"Numpad4", SDL_SCANCODE_KP_4},
    {"Numpad5", SDL_SCANCODE_KP_5}, {"Numpad6", SDL_SCANCODE_KP_6}, {"Numpad7", SDL_SCANCODE_KP_7},
    {"Numpad8", SDL_SCANCODE_KP_8}, {"Numpad9", SDL_SCANCODE_KP_9}, {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS}, {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD}, {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"F1", SDL_SCANCODE_F1}, {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3}, {"F4", SDL_SCANCODE_F4}, {"F5", SDL_SCANCODE_F5}, {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7}, {"F8", SDL_SCANCODE_F8}, {"F9", SDL_SCANCODE_F9}, {"F10", SDL_SCANCODE_F10},
    {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12}, {"ShiftLeft", SDL_SCANCODE_LSHIFT},
    {"ShiftRight", SDL_SCANCODE_RSHIFT}, {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ControlRight", SDL_SCANCODE_RCTRL}, {"AltLeft", SDL_SCANCODE_LALT}, {"AltRight", SDL_SCANCODE_RALT},
};

static SDL_Scancode scancode_at(std::string_view place) {
    for (const place_scancode& p : scancodes_by_place)
        if (p.place == place) return p.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

// The virtual-key code of every scancode a key-table row names, 0 for the
// rest: the rows' own codes, at their places. The generic Shift, Ctrl and
// Alt rows share their places with the left-hand keys' rows, which the
// snapshot holds; the keypad's Enter is Enter.
struct scancode_map {
    uint8_t vk[SDL_NUM_SCANCODES] = {};
};
static const scancode_map& vk_by_scancode() {
    static const scancode_map map = [] {
        scancode_map m;
        for (const key_entry& k : keys()) {
            const bool generic_modifier = k.code == vk::shift || k.code == vk::ctrl || k.code == vk::alt;
            SDL_Scancode sc = scancode_at(k.dom_code);
            if (!generic_modifier && sc != SDL_SCANCODE_UNKNOWN) m.vk[sc] = k.code;
        }
        m.vk[SDL_SCANCODE_KP_ENTER] = vk::enter;
        return m;
    }();
    return map;
}

// The keys down, as the key events since the window opened left them.
static bool scancode_down[SDL_NUM_SCANCODES];

static void key_event(const SDL_KeyboardEvent& e) {
    const int sc = e.keysym.scancode;
    if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES) scancode_down[sc] = e.state == SDL_PRESSED;
}

int backend_dispatch_messages() {
    if (!video_ready) return 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: return 0;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(window, &w, &h);
                set_viewport(w, h);
            } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                run_close_sequence();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                input_focus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                input_focus(true);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: key_event(e.key); break;
        case SDL_MOUSEMOTION: mouse_message(e.motion.x, e.motion.y, e.motion.state); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The state after this event: SDL's own state may already include later ones.
            static Uint32 buttons = 0;
            Uint32 bit = SDL_BUTTON(e.button.button);
            buttons = e.type == SDL_MOUSEBUTTONDOWN ? (buttons | bit) : (buttons & ~bit);
            mouse_message(e.button.x, e.button.y, buttons);
            break;
        }
        case SDL_MOUSEWHEEL: {
            Sint32 y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            input_wheel(y);
            break;
        }
        default: break;
        }
    }
    return 1;
}

// The event stays queued for the next drain.
void backend_wait_for_input(unsigned milliseconds) {
    if (video_ready)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
    else
        SDL_Delay(milliseconds);
}

bool backend_window_minimised() { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED); }

void backend_set_topmost() {
    // Asked every frame; SDL is only told when the window lost the state.
    if (window && !(SDL_GetWindowFlags(window) & SDL_WINDOW_ALWAYS_ON_TOP))
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
}

void backend_drop_topmost() {
    if (window) SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
}

void backend_minimise() {
    if (window) SDL_MinimizeWindow(window);
}

// The Latin letter ('A'..'Z') a key types on SDL's keymap of the moment, or
// 0; asked at every snapshot, so a layout changed while the program runs is
// followed.
static char latin_letter(int scancode) {
    SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    return key >= SDLK_a && key <= SDLK_z ? static_cast<char>('A' + (key - SDLK_a)) : 0;
}

void backend_keyboard_state(uint8_t state[256]) {
    std::memset(state, 0, 256);
    if (!video_ready) return;
    const bool* down = scancode_down;
    const int n = SDL_NUM_SCANCODES;
    const scancode_map& map = vk_by_scancode();
    for (int sc = 0; sc < n; ++sc)
        if (down[sc] && map.vk[sc]) state[map.vk[sc]] = 0x80;
    // SDL's scancodes A..Z are the 26 letter positions of the US layout.
    char layout[26];
    for (int p = 0; p < 26; ++p) layout[p] = latin_letter(SDL_SCANCODE_A + p);
    held_letter_key held[SDL_NUM_SCANCODES];
    int count = 0;
    for (int sc = 0; sc < n && count < SDL_NUM_SCANCODES; ++sc) {
        if (!down[sc]) continue;
        int position = sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z ? sc - SDL_SCANCODE_A : -1;
        char letter = latin_letter(sc);
        if (position >= 0 || letter) held[count++] = {position, letter};
    }
    input_letter_keys(layout, held, count, state);
}

// ---- clock -----------------------------------------------------------------

bool backend_counter_frequency(int64_t* counts_per_second) {
    Uint64 f = SDL_GetPerformanceFrequency();
    *counts_per_second = static_cast<int64_t>(f);
    return f != 0;
}

int64_t backend_counter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }

uint32_t backend_tick_count() { return SDL_GetTicks(); }

// ---- services --------------------------------------------------------------

void* gl_proc_address(const char* name) { return SDL_GL_GetProcAddress(name); }

bool backend_program_path(char* buffer, unsigned size) {
    if (size == 0) return false;
    ssize_t n = readlink("/proc/self/exe", buffer, size);
    if (n > 0 && static_cast<unsigned>(n) < size) {
        buffer[n] = '\0';
        return true;
    }
    // Without /proc: the base path is the folder with a trailing '/', which
    // the caller's cut at the last separator leaves as it is.
    char* base = SDL_GetBasePath();
    if (!base) return false;
    bool fits = std::strlen(base) < size;
    if (fits) std::strcpy(buffer, base);
    SDL_free(base);
    return fits;
}

bool set_working_dir(const char* path) { return chdir(path) == 0; }

// A direct touch device (a touch screen, not a touchpad), several when there
// is more than one. SDL cannot tell how many fingers a single device tracks
// before it reports them, so one touch screen counts as single-input.
touch_screen backend_touch_screen() {
    if (!video_ready) return touch_screen::none;
    int screens = 0;
    for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) ++screens;
    if (screens == 0) return touch_screen::none;
    return screens > 1 ? touch_screen::multi : touch_screen::single;
}

void backend_set_cursor_pos(int x, int y) {
    if (window) {
        // Drawable pixels to the window's coordinates (they differ on scaled displays).
        window_sizes sizes = window_and_drawable();
        if (sizes.differ()) {
            x = static_cast<int>(static_cast<int64_t>(x) * sizes.ww / sizes.dw);
            y = static_cast<int>(static_cast<int64_t>(y) * sizes.wh / sizes.dh);
        }
        SDL_WarpMouseInWindow(window, x, y);
    } else if (video_ready) {
        SDL_WarpMouseGlobal(x, y);
    }
}

bool delete_file(const char* name) { return unlink(name) == 0; }

void platform_sleep_ms(unsigned milliseconds) { SDL_Delay(milliseconds); }

// The printed report is all a desktop program leaves.
void platform_fatal_report(const char*) {}

bool page_shows_texts() { return false; }
void tell_page_band(std::span<const band_step>, std::span<const band_step>) {}
void tell_page_pause(const char*) {}

uint32_t platform_thread_id() { return static_cast<uint32_t>(SDL_ThreadID()); }

int run_program(const char* const* argv) {
    if (!argv || !argv[0]) return -1;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

static bool executable_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool program_on_path(const char* name) {
    if (!name || !*name) return false;
    if (std::strchr(name, '/')) return executable_file(name);
    const char* path = std::getenv("PATH");
    if (!path) path = "/usr/local/bin:/usr/bin:/bin";
    char candidate[4096];
    for (const char* dir = path;; ++dir) {
        const char* end = std::strchr(dir, ':');
        size_t len = end ? static_cast<size_t>(end - dir) : std::strlen(dir);
        // An empty entry means the current directory.
        int n = len ? std::snprintf(candidate, sizeof candidate, "%.*s/%s", static_cast<int>(len), dir, name)
                    : std::snprintf(candidate, sizeof candidate, "./%s", name);
        if (n > 0 && static_cast<size_t>(n) < sizeof candidate && executable_file(candidate)) return true;
        if (!end) return false;
        dir = end;
    }
}

// POSIX systems keep no record of the user's folders; the neutral code follows
// the XDG rules.
bool backend_user_folder(user_folder, char*, unsigned) { return false; }

std::FILE* backend_create_new_file(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

int backend_rename_new(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the flag: a second name that cannot replace,
    // then the first one goes.
    if (link(from, to) != 0) return errno;
    unlink(from);
    return 0;
}

void backend_offer_file(const char*) {}

bool backend_make_png(const uint8_t*, int, int, const char*) { return false; }

// Many Linux systems still ship ImageMagick 6, which has only `convert`.
const char* const* backend_png_converters() {
    static const char* const converters[] = {"magick", "convert", nullptr};
    return converters;
}
