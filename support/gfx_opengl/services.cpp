// The OS services the program calls directly: the program's folder, that (or a
// given folder) as working directory, touch detection, cursor placement, file
// deletion, sleeping, the thread number, running an external program, and GL
// entry-point lookup.
#include "backend.h"
#include "gfx_opengl.h"

std::string program_folder() {
    char path[500];
    if (!backend_program_path(path, sizeof path)) return "";
    char* cut = nullptr;
    for (char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') cut = p;
    if (!cut) return "";
    // The folder of a program at the root is the root itself.
    if (cut == path) ++cut;
    *cut = '\0';
    return path;
}

void set_working_dir_to_program_folder() {
    std::string folder = program_folder();
    if (!folder.empty()) backend_set_current_dir(folder.c_str());
}

bool set_working_dir(const char* folder) { return backend_set_current_dir(folder); }

int detect_touch_screen() {
    switch (backend_touch_screen()) {
    case touch_screen::single: return 1;
    case touch_screen::multi: return 2;
    case touch_screen::none: break;
    }
    return 0;
}

// Logical pixels to the drawable's, the centre of that block of device pixels.
void set_cursor_pos(int x, int y) {
    backend_set_cursor_pos(x * screen_scale + screen_scale / 2, y * screen_scale + screen_scale / 2);
}

bool delete_file(const char* name) { return backend_delete_file(name); }

void platform_sleep_ms(unsigned milliseconds) { backend_sleep_ms(milliseconds); }

uint32_t platform_thread_id() { return backend_thread_id(); }

int run_program(const char* const* argv) { return backend_run_program(argv); }

bool program_on_path(const char* name) { return backend_program_on_path(name); }

void* gl_proc_address(const char* name) { return backend_gl_proc_address(name); }

void use_headless_display() { backend_use_headless_display(); }
