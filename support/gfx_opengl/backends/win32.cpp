// The Win32 backend (64-bit Windows, on the Win32 and WGL calls themselves):
// the functions of backend.h, and the reading of the digitizer flags that
// its test calls (internal.h); the program's entry point, WinMain, is
// win32_main.cpp.
//
// Implements:
//  - display and window: DPI awareness (per monitor from the manifest; else
//    SetProcessDPIAware, looked up in user32.dll where it exists), the primary
//    display's bounds; the window's DPI / 96 as the scale's ratio
//    (GetDpiForWindow where it exists, else the device context's
//    LOGPIXELSY); the window class
//    "OpenGL WinClass" and one borderless top-level popup over the display;
//    its own device context with a double-buffered RGBA 24-bit colour, 32-bit
//    depth pixel format and a WGL context made current; SwapBuffers; context
//    release on close; the cursor hidden.
//  - window_proc: size and DPI changes to set_viewport, close and destroy to the close
//    sequence, Alt/F10 menus and character and IME messages swallowed, mouse
//    moves and buttons and the wheel decoded from their message parameters
//    into the neutral input_mouse and input_wheel, focus gained and lost to
//    input_focus.
//  - events: a non-blocking drain of the thread's queue (PeekMessageA first,
//    so GetMessageA never waits), a wait for the next message with a
//    timeout (MsgWaitForMultipleObjects), the minimised test, top-most
//    placement given and given up, minimising, the 256-byte GetKeyboardState
//    snapshot.
//  - clock: the performance counter and GetTickCount.
//  - services: wglGetProcAddress, the program's path, the working directory,
//    the touch screen from the digitizer flags, SetCursorPos, DeleteFileA,
//    Sleep, the thread id, starting a program directly (CreateProcessA, no
//    command interpreter) and waiting for it, and a search for a program by
//    the system's own search order;
//    the local application data and Pictures known folders, in the code page
//    the file calls take (UTF-8 under the program's manifest); files that
//    never replace another (CreateFileA with CREATE_NEW, MoveFileExA without
//    MOVEFILE_REPLACE_EXISTING); pictures as files, converted by `magick`.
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

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/internal.h"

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
window_step backend_display_bounds(int* x, int* y, int* width, int* height) {
    become_dpi_aware();
    *x = *y = 0;
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
    return window_step::ready;
}

// A mouse message's word parameter: the buttons held (MK_LBUTTON 1,
// MK_RBUTTON 2, MK_MBUTTON 16) among the modifier flags.
static uint32_t held_buttons(WPARAM wparam) {
    return ((wparam & MK_LBUTTON) ? mouse_button::left : 0) | ((wparam & MK_RBUTTON) ? mouse_button::right : 0) |
           ((wparam & MK_MBUTTON) ? mouse_button::middle : 0);
}

// The window's DPI / 96. GetDpiForWindow (Windows 10 1607 and later) follows
// the monitor the window is on; older systems have one DPI for all.
scale_facts backend_scale_facts() {
    scale_facts facts = {1.0, scale_place::desktop};
    if (!main_window) return facts;
    using dpi_for_window_fn = UINT(WINAPI*)(HWND);
    static const auto dpi_for_window = reinterpret_cast<dpi_for_window_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    UINT dpi = dpi_for_window ? dpi_for_window(main_window) : 0;
    if (dpi == 0) {
        HDC dc = GetDC(main_window);
        dpi = dc ? static_cast<UINT>(GetDeviceCaps(dc, LOGPIXELSY)) : 0;
        if (dc) ReleaseDC(main_window, dc);
    }
    if (dpi > 0) facts.ratio = dpi / 96.0;
    return facts;
}

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE: set_viewport(LOWORD(lparam), HIWORD(lparam)); return 0;
    // The display's scale changed (or the window moved to a monitor of
    // another DPI): the window keeps covering the display at its own size,
    // and the scale is decided again for the new DPI.
    case WM_DPICHANGED: {
        RECT client;
        if (GetClientRect(window, &client)) set_viewport(client.right - client.left, client.bottom - client.top);
        return 0;
    }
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
        input_mouse(LOWORD(lparam), HIWORD(lparam), held_buttons(wparam));
        return 0;
    case WM_MOUSEWHEEL:
        // The delta is the high word of the low 32 bits: their sign is its
        // sign, and a turn is one step whatever its size.
        input_wheel(static_cast<int32_t>(static_cast<uint32_t>(wparam)) > 0 ? 1 : -1);
        return 0;
    // Keys let go of in another window never reach this one's keyboard state.
    case WM_SETFOCUS: input_focus(true); return DefWindowProcA(window, message, wparam, lparam);
    case WM_KILLFOCUS: input_focus(false); return DefWindowProcA(window, message, wparam, lparam);
    default: return DefWindowProcA(window, message, wparam, lparam);
    }
}

window_step backend_open_window(const char* title, void* instance, int x, int y, int width, int height) {
    // Tools that start the frame loop themselves pass no instance: use our own.
    HINSTANCE module = instance ? static_cast<HINSTANCE>(instance) : GetModuleHandleA(nullptr);

    WNDCLASSA window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = module;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = window_class_name;
    if (!RegisterClassA(&window_class)) return window_step::register_class;

    main_window = CreateWindowExA(0, window_class_name, title, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  x, y, width, height, nullptr, nullptr, module, nullptr);
    if (!main_window) return window_step::create_window;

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
    if (!chosen) return window_step::choose_pixel_format;
    if (!SetPixelFormat(window_dc, chosen, &format)) return window_step::set_pixel_format;

    gl_context = wglCreateContext(window_dc);
    if (!gl_context) return window_step::create_context;
    if (!wglMakeCurrent(window_dc, gl_context)) return window_step::make_current;
    return window_step::ready;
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

void use_headless_display() {}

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

void backend_wait_for_input(unsigned milliseconds) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

bool backend_window_minimised() { return IsIconic(main_window) != 0; }

void backend_set_topmost() { SetWindowPos(main_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }

void backend_drop_topmost() { SetWindowPos(main_window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE); }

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

void* gl_proc_address(const char* name) {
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

bool set_working_dir(const char* path) {
    // "C:" alone names the current folder of drive C, not its root: a program
    // at a drive's root must get the root.
    if (std::strlen(path) == 2 && path[1] == ':') {
        const char root[4] = {path[0], ':', '\\', '\0'};
        return SetCurrentDirectoryA(root) != 0;
    }
    return SetCurrentDirectoryA(path) != 0;
}

// The digitizer flags: NID_READY (0x80) for a touch screen ready for input,
// NID_MULTI_INPUT (0x40) when it takes several touches at once.
touch_screen touch_from_digitizer(int flags) {
    if (!(flags & NID_READY)) return touch_screen::none;
    return (flags & NID_MULTI_INPUT) ? touch_screen::multi : touch_screen::single;
}

touch_screen backend_touch_screen() { return touch_from_digitizer(GetSystemMetrics(SM_DIGITIZER)); }

void backend_set_cursor_pos(int x, int y) { SetCursorPos(x, y); }

bool delete_file(const char* name) { return DeleteFileA(name) != 0; }

void platform_sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }

// The printed report is all a desktop program leaves.
void platform_fatal_report(const char*) {}

bool page_shows_texts() { return false; }
void tell_page_band(std::span<const band_step>, std::span<const band_step>) {}
void tell_page_pause(const char*) {}

uint32_t platform_thread_id() { return GetCurrentThreadId(); }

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

int run_program(const char* const* argv) {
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

bool program_on_path(const char* name) {
    char path[MAX_PATH];
    return find_program(name, path, sizeof path);
}

bool backend_user_folder(user_folder which, char* buffer, unsigned size) {
    const KNOWNFOLDERID& id = which == user_folder::data       ? FOLDERID_LocalAppData
                              : which == user_folder::pictures ? FOLDERID_Pictures
                                                               : FOLDERID_Documents;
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

// The C library's code for the file errors the neutral code tells apart.
static int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EACCES;
    }
}

std::FILE* backend_create_new_file(const char* name) {
    HANDLE handle = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

// MoveFileEx without MOVEFILE_REPLACE_EXISTING fails when the target exists.
int backend_rename_new(const char* from, const char* to) {
    return MoveFileExA(from, to, 0) ? 0 : errno_of(GetLastError());
}

void backend_offer_file(const char*) {}

bool backend_make_png(const uint8_t*, int, int, const char*) { return false; }

// Only `magick`: `convert` on Windows is the system's disk converter.
const char* const* backend_png_converters() {
    static const char* const converters[] = {"magick", nullptr};
    return converters;
}
