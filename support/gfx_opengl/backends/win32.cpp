// The Win32 backend (64-bit Windows, on the Win32 and WGL calls themselves):
// the functions of backend.h and nothing else.
//
// Implements:
//  - display and window: DPI awareness (SetProcessDPIAware, looked up in
//    user32.dll where it exists), the primary display's bounds; the window class
//    "OpenGL WinClass" and one borderless top-level popup over the display;
//    its own device context with a double-buffered RGBA 24-bit colour, 32-bit
//    depth pixel format and a WGL context made current; SwapBuffers; context
//    release on close; the cursor hidden.
//  - window_proc: size changes to set_viewport, close and destroy to the close
//    sequence, Alt/F10 menus and character and IME messages swallowed, mouse
//    moves and buttons and the wheel to the neutral input state.
//  - events: a non-blocking drain of the thread's queue (PeekMessageA first,
//    so GetMessageA never waits), the minimised test, top-most placement,
//    minimising, the 256-byte GetKeyboardState snapshot.
//  - clock: the performance counter and GetTickCount.
//  - services: wglGetProcAddress, the program's path, the working directory,
//    digitizer flags, SetCursorPos, DeleteFileA, Sleep, the thread id, starting
//    a program directly (CreateProcessA, no command interpreter) and waiting
//    for it, and a search for a program by the system's own search order;
//    the local application data and Pictures known folders, in the code page
//    the file calls take (UTF-8 under the program's manifest).
//  - outside backend.h, for WinMain only: standard output and error pointed
//    at the console the program was started from.
// Does not implement:
//  - display-mode changes: the window takes the display as it is, and the
//    close sequence only restores the registry mode for safety.
//  - window or context re-creation, a windowed mode, an icon or a menu.
//  - a headless display: Windows has no display-less driver to select.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/gfx_opengl.h"
#include "support/report/report.h"

static HWND main_window = nullptr;
static HDC window_dc = nullptr;
static HGLRC gl_context = nullptr;

static const char window_class_name[] = "OpenGL WinClass";

// ---- display and window ----------------------------------------------------

// Without this a scaled display reports, and stretches, a smaller logical size.
static void become_dpi_aware() {
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (!user32) return;
    using set_dpi_aware_fn = BOOL(WINAPI*)();
    // Through void(*)() because FARPROC's own signature is not the entry's.
    auto set_dpi_aware = reinterpret_cast<set_dpi_aware_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (set_dpi_aware) set_dpi_aware();
    FreeLibrary(user32);
}

// The primary display's top-left corner is the origin of Windows' desktop
// coordinates, wherever the other monitors are.
void backend_display_bounds(int* x, int* y, int* width, int* height) {
    become_dpi_aware();
    *x = *y = 0;
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE: set_viewport(LOWORD(lparam), HIWORD(lparam)); return 0;
    case WM_CLOSE:
    case WM_DESTROY:
        ChangeDisplaySettingsA(nullptr, 0);
        run_close_sequence();
        return 0;
    // Kept from the default handling: Alt and F10 would open the system menu
    // and Alt+F4 would close the window.
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_IME_COMPOSITION: return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        input_mouse_message(LOWORD(lparam), HIWORD(lparam), static_cast<uint32_t>(wparam));
        return 0;
    case WM_MOUSEWHEEL:
        // The delta is the high word of the low 32 bits: their sign is its sign.
        input_wheel_message(static_cast<int32_t>(static_cast<uint32_t>(wparam)));
        return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

void backend_open_window(const char* title, void* instance, int x, int y, int width, int height) {
    // Tools that start the frame loop themselves pass no instance: use our own.
    HINSTANCE module = instance ? static_cast<HINSTANCE>(instance) : GetModuleHandleA(nullptr);

    WNDCLASSA window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = module;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = window_class_name;
    if (!RegisterClassA(&window_class)) report_fatal("gfx_opengl", 590, "Failed To Register The Window Class.", 0);

    main_window = CreateWindowExA(0, window_class_name, title, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  x, y, width, height, nullptr, nullptr, module, nullptr);
    if (!main_window) report_fatal("gfx_opengl", 595, "Window Creation Error.", 0);

    window_dc = GetDC(main_window);

    PIXELFORMATDESCRIPTOR format{};
    static_assert(sizeof format == 40);
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 32;
    format.iLayerType = PFD_MAIN_PLANE;
    int chosen = ChoosePixelFormat(window_dc, &format);
    if (!chosen) report_fatal("gfx_opengl", 621, "Can't Find A Suitable PixelFormat.", 0);
    if (!SetPixelFormat(window_dc, chosen, &format)) report_fatal("gfx_opengl", 622, "Can't Set The PixelFormat.", 0);

    gl_context = wglCreateContext(window_dc);
    if (!gl_context) report_fatal("gfx_opengl", 624, "Can't Create A GL Rendering Context.", 0);
    if (!wglMakeCurrent(window_dc, gl_context)) report_fatal("gfx_opengl", 625, "Can't activate GLRC.", 0);
}

void backend_swap_buffers() {
    if (gl_context) SwapBuffers(window_dc);
}

// WM_CLOSE is usually followed by WM_DESTROY: the second release finds
// nothing left to release.
void backend_release_context() {
    if (!gl_context) return;
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(gl_context);
    gl_context = nullptr;
    ReleaseDC(main_window, window_dc);
    window_dc = nullptr;
}

void backend_show_cursor(bool shown) { ShowCursor(shown ? TRUE : FALSE); }

void backend_use_headless_display() {}

// ---- events ----------------------------------------------------------------

int backend_dispatch_messages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageA(&message, nullptr, 0, 0) == 0) return 0;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 1;
}

bool backend_window_minimised() { return IsIconic(main_window) != 0; }

void backend_set_topmost() { SetWindowPos(main_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }

void backend_minimise() { CloseWindow(main_window); }

void backend_keyboard_state(uint8_t state[256]) { GetKeyboardState(state); }

// ---- clock -----------------------------------------------------------------

bool backend_counter_frequency(int64_t* counts_per_second) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return false;
    *counts_per_second = frequency.QuadPart;
    return true;
}

int64_t backend_counter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

uint32_t backend_tick_count() { return GetTickCount(); }

// ---- services --------------------------------------------------------------

void* backend_gl_proc_address(const char* name) {
    auto entry = reinterpret_cast<intptr_t>(wglGetProcAddress(name));
    // Some drivers answer 1, 2, 3 or -1 instead of null for a name they lack.
    if (entry >= -1 && entry <= 3) return nullptr;
    return reinterpret_cast<void*>(entry);
}

bool backend_program_path(char* buffer, unsigned size) {
    if (size == 0) return false;
    DWORD n = GetModuleFileNameA(nullptr, buffer, size);
    // A result that fills the buffer is a cut-off path, and its folder is not ours.
    return n > 0 && n < size;
}

bool backend_set_current_dir(const char* path) {
    // "C:" alone names the current folder of drive C, not its root: a program
    // at a drive's root must get the root.
    if (std::strlen(path) == 2 && path[1] == ':') {
        const char root[4] = {path[0], ':', '\\', '\0'};
        return SetCurrentDirectoryA(root) != 0;
    }
    return SetCurrentDirectoryA(path) != 0;
}

int backend_digitizer_flags() { return GetSystemMetrics(SM_DIGITIZER); }

void backend_set_cursor_pos(int x, int y) { SetCursorPos(x, y); }

bool backend_delete_file(const char* name) { return DeleteFileA(name) != 0; }

void backend_sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }

uint32_t backend_thread_id() { return GetCurrentThreadId(); }

// The full path of a program by the system's search order (the program's
// folder, the current folder, the system folders, then PATH), ".exe" assumed.
static bool find_program(const char* name, char* path, DWORD size) {
    if (!name || !*name) return false;
    DWORD n = SearchPathA(nullptr, name, ".exe", size, path, nullptr);
    return n > 0 && n < size;
}

// Appends one argument so that the C runtime's command-line parsing gives it
// back unchanged: quoted when it is empty or holds blanks or quotes, with the
// backslashes before a quote (or before the closing quote) doubled.
static void append_argument(std::string* line, const char* argument) {
    if (!line->empty()) line->push_back(' ');
    if (*argument && !std::strpbrk(argument, " \t\n\v\"")) {
        line->append(argument);
        return;
    }
    line->push_back('"');
    for (const char* p = argument;; ++p) {
        size_t backslashes = 0;
        while (*p == '\\') {
            ++backslashes;
            ++p;
        }
        if (*p == '\0') {
            line->append(backslashes * 2, '\\');
            break;
        }
        if (*p == '"')
            line->append(backslashes * 2 + 1, '\\');
        else
            line->append(backslashes, '\\');
        line->push_back(*p);
    }
    line->push_back('"');
}

int backend_run_program(const char* const* argv) {
    if (!argv || !argv[0]) return -1;
    char program[MAX_PATH];
    if (!find_program(argv[0], program, sizeof program)) return -1;
    std::string line;
    for (const char* const* a = argv; *a; ++a) append_argument(&line, *a);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No console window of the converter's own over the full-screen picture.
    if (!CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return -1;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    bool known = GetExitCodeProcess(process.hProcess, &status) != 0;
    CloseHandle(process.hProcess);
    return known ? static_cast<int>(status) : -1;
}

bool backend_program_on_path(const char* name) {
    char path[MAX_PATH];
    return find_program(name, path, sizeof path);
}

bool backend_user_folder(user_folder which, char* buffer, unsigned size) {
    const KNOWNFOLDERID& id = which == user_folder::data ? FOLDERID_LocalAppData : FOLDERID_Pictures;
    PWSTR wide = nullptr;
    // The path even when the folder does not exist yet: the caller makes it.
    HRESULT got = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &wide);
    bool ok = false;
    if (SUCCEEDED(got)) {
        // The file functions take the ANSI code page, UTF-8 where the manifest
        // is honoured (Windows 10 1903 on), and UTF-8 spells every name. An
        // older code page may not: a name it cannot spell would name another
        // folder, so it counts as unknown. (UTF-8 takes no lossy flag.)
        UINT code_page = GetACP();
        BOOL lossy = FALSE;
        int n = WideCharToMultiByte(code_page, 0, wide, -1, buffer, static_cast<int>(size), nullptr,
                                    code_page == CP_UTF8 ? nullptr : &lossy);
        ok = n > 0 && !lossy;
    }
    CoTaskMemFree(wide);
    return ok;
}

// Declared by WinMain's file, not in backend.h: only a GUI program on Windows
// starts without a console. Started from one, the program prints --help and
// --version into it; output already sent to a file or pipe stays there.
void backend_attach_parent_console() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!GetStdHandle(STD_OUTPUT_HANDLE) || GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN)
        std::freopen("CONOUT$", "w", stdout);
    if (!GetStdHandle(STD_ERROR_HANDLE) || GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN)
        std::freopen("CONOUT$", "w", stderr);
}
