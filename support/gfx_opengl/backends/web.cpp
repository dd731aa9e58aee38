// The browser backend (Emscripten, WebGL 1 through web_gl.cpp): the
// functions of backend.h and nothing else. The page (web/halvex.html) owns the
// canvas; this file listens to it.
//
// Implements:
//  - display and window: a drawable chosen for legibility as the display size
//    (the canvas's CSS height clamped to 540..1080, its width from the box's
//    shape; the canvas shows it filling its box); the WebGL context on the
//    page's canvas; presentation by finishing the frame's draws on the canvas
//    and giving the thread back to the browser
//    until the next animation frame (Asyncify), at
//    least 12 ms after the previous pump, so the frame loop's own pacing wait
//    finds its time already passed instead of spinning; cursor visibility over
//    the canvas.
//  - events: page events queued by the listeners below and drained without
//    blocking (a change of the canvas's box, a window resize or a full-screen
//    change -> the canvas's drawable size and set_viewport, the page closing
//    (not kept for back and forward) -> run_close_sequence, pointer moves and
//    buttons from mouse, pen or finger -> input_mouse_message, wheel ->
//    input_wheel_message). A pump with no
//    presentation since the previous one (the help page's wait) first waits
//    for the next animation frame, so no loop of the program holds the tab.
//    The minimised flag is the tab being hidden. The keyboard snapshot by
//    Windows virtual-key code: keys by their position (KeyboardEvent.code),
//    letters by the layout's Latin letter where it has one, else by position;
//    a key pressed and let go between two pumps is still seen held by the
//    next snapshot, once.
//  - clock: performance.now() in microseconds, less the time the tab spent
//    hidden (the loop does not run then, and the next step must not cover it).
//  - services: a fixed program path in the in-memory file system, chdir,
//    navigator.maxTouchPoints as digitizer flags, a queued pointer move for a
//    pointer warp, unlink, sleeping through Asyncify; files that never replace
//    another, checked and made in one call.
//  - pictures: the browser's PNG encoder (web_png.js), ending in a download.
// Does not implement:
//  - always-on-top and minimising (a page cannot), a real pointer warp,
//    external programs (a page runs none), user folders (none are needed).
//  - the generic Shift/Ctrl/Alt codes 0x10-0x12: the neutral pump derives them
//    from the sided codes 0xA0-0xA5 this file reports.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/gfx_opengl/backend.h"
#include "support/report/report.h"

void set_viewport(int width, int height);
void run_close_sequence();

extern "C" int halvex_webgl_create();
extern "C" void halvex_webgl_present();

static bool window_open = false;
static bool presented_since_pump = false;
static uint32_t held_buttons = 0;

// ---- page listeners --------------------------------------------------------

// Installs the listeners once, and the page's Module.onEnd(status) for when
// the program's run ends. Events wait in Module.halvex.queue until the
// next pump; keys live in Module.halvex.down (code -> virtual-key code) and
// Module.halvex.tapped (released before any snapshot saw them).
EM_JS(void, web_listen, (), {
    if (Module.halvex) return;
    const canvas = Module["canvas"];
    const h = Module.halvex = {queue: [], down: new Map(), tapped: new Set(), lastPump: performance.now(),
                               hiddenTotal: 0, hiddenSince: document.hidden ? performance.now() : -1};
    const named = {
        Backspace: 0x08, Tab: 0x09, Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, Space: 0x20,
        PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26,
        ArrowRight: 0x27, ArrowDown: 0x28, Insert: 0x2D, Delete: 0x2E, NumpadMultiply: 0x6A,
        NumpadAdd: 0x6B, NumpadSubtract: 0x6D, NumpadDecimal: 0x6E, NumpadDivide: 0x6F,
        ShiftLeft: 0xA0, ShiftRight: 0xA1, ControlLeft: 0xA2, ControlRight: 0xA3, AltLeft: 0xA4, AltRight: 0xA5,
        Equal: 0xBB, Minus: 0xBD
    };
    const vkOf = (e) => {
        const c = e.code;
        if (c in named) return named[c];
        let m = /^Digit([0-9])$/.exec(c);
        if (m) return 0x30 + +m[1];
        m = /^Numpad([0-9])$/.exec(c);
        if (m) return 0x60 + +m[1];
        m = /^F([1-9]|1[0-2])$/.exec(c);
        if (m) return 0x6F + +m[1];
        m = /^Key([A-Z])$/.exec(c);
        if (m) return (/^[a-zA-Z]$/.test(e.key) ? e.key.toUpperCase() : m[1]).charCodeAt(0);
        return 0;
    };
    // The keys the program reads (letters, digits, Space, the arrows, F1,
    // Escape, both + and -, Shift, Ctrl, Alt, and Ctrl+S) must not also
    // scroll, open help, save the page or find while the game runs; nor
    // Tab, which would move the focus off the game. Every other key, and
    // Ctrl with any other, stays the browser's: F5, F11, F12, Ctrl+R...
    const reads = (vk, e) => {
        if (e.ctrlKey) return vk === 0x53 || (vk >= 0xA0 && vk <= 0xA5);
        return (vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A) || (vk >= 0x25 && vk <= 0x28) ||
               (vk >= 0xA0 && vk <= 0xA5) || [0x09, 0x20, 0x70, 0x1B, 0x6B, 0x6D, 0xBB, 0xBD].includes(vk);
    };
    // While the program runs every key is the game's, wherever the page's
    // focus is: the page has no field to type into.
    window.addEventListener("keydown", (e) => {
        const vk = vkOf(e);
        if (vk === 0 || h.ended) return;
        // Cmd (a Mac's Ctrl) with S saves as Ctrl+S does. Keys let go while
        // Cmd is down send no key-up on a Mac, so they count once, as a tap,
        // and every other Cmd shortcut stays the browser's.
        if (e.metaKey) {
            if (vk !== 0x53) return;
            e.preventDefault();
            h.tapped.add(0xA2);
            h.tapped.add(vk);
            return;
        }
        if (reads(vk, e)) e.preventDefault();
        if (!e.repeat && !h.down.has(e.code)) h.down.set(e.code, vk);
    });
    window.addEventListener("keyup", (e) => {
        const vk = h.down.get(e.code);
        if (vk === undefined) return;
        h.down.delete(e.code);
        h.tapped.add(vk);
    });
    // Keys let go while the page had no focus never send their key-up.
    window.addEventListener("blur", () => { h.down.forEach((vk) => h.tapped.add(vk)); h.down.clear(); });
    const bits = (b) => (b & 1 ? 1 : 0) | (b & 2 ? 2 : 0) | (b & 4 ? 16 : 0);
    const pointer = (e) => {
        const r = canvas.getBoundingClientRect();
        const x = Math.round((e.clientX - r.left) * canvas.width / Math.max(r.width, 1));
        const y = Math.round((e.clientY - r.top) * canvas.height / Math.max(r.height, 1));
        // A press made on the page is seen arriving as a mouse would: first
        // at that spot with the button still up. A finger has no hover of its
        // own, and without this its first touch would count as a button held
        // since before the program started.
        if (e.type === "pointerdown") h.queue.push([1, x, y, bits(e.buttons & ~[1, 4, 2][e.button])]);
        h.queue.push([1, x, y, bits(e.buttons)]);
    };
    canvas.style.touchAction = "none";
    for (const type of ["pointermove", "pointerdown", "pointerup", "pointercancel"])
        canvas.addEventListener(type, (e) => {
            if (type === "pointerdown") { canvas.focus(); canvas.setPointerCapture(e.pointerId); }
            pointer(e);
            e.preventDefault();
        });
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
    canvas.addEventListener("wheel", (e) => {
        e.preventDefault();
        if (e.deltaY !== 0) h.queue.push([2, e.deltaY < 0 ? 1 : -1, 0, 0]);
    }, {passive: false});
    const resized = () => { if (!h.queue.some((q) => q[0] === 3)) h.queue.push([3, 0, 0, 0]); };
    // The canvas's own box, not only the window: its size can change with no
    // window resize (the first layout settling, full screen, the page's own
    // styles), and a drawable left at an old size is shown stretched. The
    // window's resize still counts, for a change of pixel ratio (zoom).
    new ResizeObserver(resized).observe(canvas);
    window.addEventListener("resize", resized);
    document.addEventListener("fullscreenchange", resized);
    // A page kept for the back and forward buttons comes back running; only
    // one really closing ends the run.
    window.addEventListener("pagehide", (e) => { if (!e.persisted) h.queue.push([4, 0, 0, 0]); });
    document.addEventListener("visibilitychange", () => {
        const now = performance.now();
        if (document.hidden) h.hiddenSince = now;
        else if (h.hiddenSince >= 0) { h.hiddenTotal += now - h.hiddenSince; h.hiddenSince = -1; }
    });
    canvas.tabIndex = 0;
    canvas.focus();
    // The program's end: its main returning (the status), exit() (an
    // ExitStatus), or a crash, which is also left on the console.
    const page_end = Module["onEnd"] || (() => {});
    const end = (status) => { h.ended = true; page_end(status); };
    Asyncify.whenDone().then((status) => end(status | 0), (e) => {
        if (e && e.name === "ExitStatus") return end(e.status);
        console.error(e);
        end(1);
    });
});

// The drawable for the canvas's box. The fonts and the layout have fixed
// pixel sizes made for screens 540 to 1080 pixels high, so the drawable is
// the box's CSS height clamped to that range (not its device pixels, which
// would make every text a half or a third as large at a pixel ratio of 2 or
// 3), and as wide as the box's shape makes it.
EM_JS(void, web_canvas_css_size, (int* width, int* height), {
    const r = Module["canvas"].getBoundingClientRect();
    let w = 0, h = 0;
    if (r.width >= 1 && r.height >= 1) {
        h = Math.min(Math.max(Math.round(r.height), 540), 1080);
        w = Math.max(1, Math.round(h * r.width / r.height));
    }
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
});

// Sizes the drawable; the canvas's CSS box stays as the page made it, and a
// whole number of device pixels to a drawable pixel is shown sharp.
EM_JS(void, web_set_canvas_size, (int width, int height), {
    const canvas = Module["canvas"];
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const scale = canvas.getBoundingClientRect().height * (window.devicePixelRatio || 1) / Math.max(height, 1);
    canvas.style.imageRendering = scale > 1.01 && Math.abs(scale - Math.round(scale)) < 0.01 ? "pixelated" : "";
});

// The next queued event as {kind, a, b, c}; 0 when there is none.
EM_JS(int, web_next_event, (int* event), {
    const e = Module.halvex.queue.shift();
    if (!e) return 0;
    for (let i = 0; i < 4; i++) HEAP32[(event >> 2) + i] = e[i];
    return 1;
});

EM_JS(void, web_queue_pointer, (int x, int y, int buttons), { Module.halvex.queue.push([1, x, y, buttons]); });

EM_JS(void, web_keyboard_snapshot, (uint8_t* state), {
    const h = Module.halvex;
    h.down.forEach((vk) => { HEAPU8[state + vk] = 0x80; });
    h.tapped.forEach((vk) => { HEAPU8[state + vk] = 0x80; });
    h.tapped.clear();
});

EM_JS(void, web_mark_pump, (), { Module.halvex.lastPump = performance.now(); });

// Gives the thread back to the browser, which shows the canvas, until an
// animation frame at least min_ms after the last pump.
EM_ASYNC_JS(void, web_present, (double min_ms), {
    const h = Module.halvex;
    do {
        await new Promise((resolve) => requestAnimationFrame(resolve));
    } while (performance.now() - h.lastPump < min_ms);
});

EM_ASYNC_JS(void, web_next_animation_frame, (), {
    await new Promise((resolve) => requestAnimationFrame(resolve));
});

EM_JS(double, web_clock_ms, (), {
    const h = Module.halvex, now = performance.now();
    if (!h) return now;
    return now - h.hiddenTotal - (h.hiddenSince >= 0 ? now - h.hiddenSince : 0);
});

EM_JS(int, web_page_hidden, (), { return document.hidden ? 1 : 0; });

EM_JS(void, web_show_cursor, (int shown), { Module["canvas"].style.cursor = shown ? "" : "none"; });

EM_JS(int, web_max_touch_points, (), { return navigator.maxTouchPoints || 0; });

// ---- display and window ----------------------------------------------------

// The page is the display: the canvas's place is its own origin.
void backend_display_bounds(int* x, int* y, int* width, int* height) {
    web_listen();
    *x = 0;
    *y = 0;
    web_canvas_css_size(width, height);
}

void backend_open_window(const char*, void*, int, int, int width, int height) {
    web_listen();
    web_set_canvas_size(width, height);
    if (!halvex_webgl_create()) report_fatal("gfx_opengl", 624, "Can't Create A GL Rendering Context.", 0);
    window_open = true;
    set_viewport(width, height);
}

void backend_swap_buffers() {
    if (!window_open) return;
    halvex_webgl_present();
    web_present(12.0);
    presented_since_pump = true;
}

void backend_release_context() { window_open = false; }

void backend_show_cursor(bool shown) { web_show_cursor(shown ? 1 : 0); }

// The page is always the display; there is no other to choose.
void backend_use_headless_display() {}

// ---- events ----------------------------------------------------------------

int backend_dispatch_messages() {
    web_listen();
    if (!presented_since_pump) web_next_animation_frame();
    presented_since_pump = false;
    int e[4];
    while (web_next_event(e)) {
        switch (e[0]) {
        case 1:
            held_buttons = static_cast<uint32_t>(e[3]);
            input_mouse_message(static_cast<uint32_t>(e[1]) & 0xFFFF, static_cast<uint32_t>(e[2]) & 0xFFFF,
                                held_buttons);
            break;
        case 2: input_wheel_message(e[1] > 0 ? 120 << 16 : -(120 << 16)); break;
        case 3:
            if (window_open) {
                int w = 0, h = 0;
                web_canvas_css_size(&w, &h);
                web_set_canvas_size(w, h);
                set_viewport(w, h);
            }
            break;
        case 4: run_close_sequence(); break;
        default: break;
        }
    }
    web_mark_pump();
    return 1;
}

bool backend_window_minimised() { return web_page_hidden() != 0; }

void backend_set_topmost() {}

void backend_minimise() {}

void backend_keyboard_state(uint8_t state[256]) {
    std::memset(state, 0, 256);
    web_keyboard_snapshot(state);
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
void* backend_gl_proc_address(const char*) { return nullptr; }

// The program's folder in the in-memory file system, made at start-up.
bool backend_program_path(char* buffer, unsigned size) {
    static const char path[] = "/home/web_user/halvex";
    if (size < sizeof path) return false;
    std::memcpy(buffer, path, sizeof path);
    return true;
}

bool backend_set_current_dir(const char* path) { return chdir(path) == 0; }

// The in-memory file system keeps no user folders; the program's own folder
// there is always writable, so they are never asked for.
bool backend_user_folder(user_folder, char*, unsigned) { return false; }

// 0x80 (ready) with any touch point, 0x40 (several inputs) with more than one.
int backend_digitizer_flags() {
    int points = web_max_touch_points();
    if (points <= 0) return 0;
    return 0x80 | (points > 1 ? 0x40 : 0);
}

// A page cannot move the pointer; the program's idea of where it is moves
// instead, by a move that reaches the next pump as the moved cursor's would.
void backend_set_cursor_pos(int x, int y) { web_queue_pointer(x, y, static_cast<int>(held_buttons)); }

bool backend_delete_file(const char* name) { return unlink(name) == 0; }

void backend_sleep_ms(unsigned milliseconds) { emscripten_sleep(milliseconds); }

uint32_t backend_thread_id() { return 1; }

// A page runs no other program.
int backend_run_program(const char* const*) { return -1; }

bool backend_program_on_path(const char*) { return false; }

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

// web_png.js: the browser's own encoder, off the frame, and a download.
extern "C" void halvex_web_png(const uint8_t* pixels, int width, int height, const char* name);

bool backend_make_png(const uint8_t* pixels, int width, int height, const char* name) {
    halvex_web_png(pixels, width, height, name);
    return true;
}

const char* const* backend_png_converters() {
    static const char* const none[] = {nullptr};
    return none;
}
