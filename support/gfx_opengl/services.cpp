// The OS services worked out without an OS call: the program's folder from its
// path, that folder as working directory, and the touch screen's kind as a
// number; the backend carries out the rest of services.h itself.
#include "services.h"

#include "backend.h"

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
    if (!folder.empty()) set_working_dir(folder.c_str());
}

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
