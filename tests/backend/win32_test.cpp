// The Win32 backend's services, run for real (under Wine on Linux): starting a
// program directly with arguments that survive the C runtime's command-line
// parsing, its exit status, the program search, the program's folder as the
// working directory (a drive root included), the user's known folders, file
// deletion and the counter; the window's focus and DPI messages; every key the
// program acts on reaching the keyboard snapshot as keyboard input; the program's
// output sent to a file while it attaches to a console; and the touch screen
// decoded from the digitizer flags.
#include <gtest/gtest.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/key_bindings.h"
#include "support/gfx_opengl/backend.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/internal.h"
#include "support/gfx_opengl/scale.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr char echo_flag[] = "--echo-arguments-to";

// Started as "<this test> --echo-arguments-to <file> args...", the program
// writes each argument as the C runtime parsed it, in brackets, one a line,
// and exits with the argument count before any test runs.
[[maybe_unused]] const bool echo_child = [] {
    if (__argc < 3 || std::strcmp(__argv[1], echo_flag) != 0) return false;
    std::FILE* out = std::fopen(__argv[2], "wb");
    if (!out) std::exit(-2);
    for (int i = 3; i < __argc; ++i) std::fprintf(out, "[%s]\n", __argv[i]);
    std::fclose(out);
    std::exit(__argc);
}();

std::string own_path() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
}

std::string current_dir() {
    char path[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof path, path);
    return std::string(path, n);
}

std::string read_file(const char* name) {
    std::string text;
    if (std::FILE* f = std::fopen(name, "rb")) {
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

TEST(Win32RunProgram, ArgumentsArriveUnchangedAndTheExitStatusComesBack) {
    std::string self = own_path();
    const char* out = "echo_arguments.txt";
    // Blanks, empty, quotes and backslashes in every position the quoting treats differently.
    const char* const cases[] = {"plain",     "two words", "",          "tab\there",      "say \"hi\"",
                                 "a\\b",      "C:\\dir with space\\", "x\\\\\"y", "\\\\server\\share",
                                 "trail\\\\"};
    const int n = sizeof cases / sizeof cases[0];
    const char* argv[3 + n + 1] = {self.c_str(), echo_flag, out};
    std::string expected;
    for (int i = 0; i < n; ++i) {
        argv[3 + i] = cases[i];
        expected += std::string("[") + cases[i] + "]\n";
    }
    argv[3 + n] = nullptr;

    EXPECT_EQ(run_program(argv), 3 + n);
    EXPECT_EQ(read_file(out), expected);
    DeleteFileA(out);
}

TEST(Win32RunProgram, MissingProgramIsNotStartedAndNotFound) {
    const char* argv[] = {"halvex-no-such-program", "x", nullptr};
    EXPECT_EQ(run_program(argv), -1);
    EXPECT_FALSE(program_on_path("halvex-no-such-program"));
    EXPECT_FALSE(program_on_path(""));
    // The command interpreter is in the system folder of every installation.
    EXPECT_TRUE(program_on_path("cmd"));
    const char* exit_seven[] = {"cmd", "/c", "exit 7", nullptr};
    EXPECT_EQ(run_program(exit_seven), 7);
}

TEST(Win32Folders, ProgramFolderBecomesTheWorkingDirectoryAndADriveMeansItsRoot) {
    std::string start = current_dir();
    std::string self = own_path();
    std::string folder = self.substr(0, self.find_last_of('\\'));

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    set_working_dir_to_program_folder();
    EXPECT_EQ(current_dir(), folder);

    // "C:" alone would keep whatever folder drive C last had.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\windows"));
    EXPECT_TRUE(set_working_dir("C:"));
    EXPECT_EQ(current_dir(), "C:\\");

    EXPECT_FALSE(set_working_dir("C:\\halvex-no-such-folder"));
    EXPECT_EQ(current_dir(), "C:\\");
    SetCurrentDirectoryA(start.c_str());
}

// The known folders agree with what the system tells every program through
// its environment; a buffer too small for the path gives none.
TEST(Win32Folders, UsersDataAndPicturesFoldersAreTheKnownFolders) {
    char data[1024], pictures[1024], tiny[4];
    ASSERT_TRUE(backend_user_folder(user_folder::data, data, sizeof data));
    ASSERT_TRUE(backend_user_folder(user_folder::pictures, pictures, sizeof pictures));
    ASSERT_NE(std::getenv("LOCALAPPDATA"), nullptr);
    EXPECT_STREQ(data, std::getenv("LOCALAPPDATA"));
    // Pictures may be moved anywhere (another drive, a synced folder); it is
    // a full path of its own, under the profile by default as under Wine.
    EXPECT_TRUE(std::strlen(pictures) > 3 && pictures[1] == ':' && pictures[2] == '\\') << pictures;
    EXPECT_STRNE(pictures, data);
    EXPECT_FALSE(backend_user_folder(user_folder::data, tiny, sizeof tiny));
}

TEST(Win32Files, DeleteRemovesTheFileOnceAndReportsAMissingOne) {
    const char* name = "halvex_delete_me.bmp";
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(delete_file(name));
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(delete_file(name));
}

TEST(Win32Clock, CounterHasAFrequencyAndNeverGoesBack) {
    int64_t frequency = 0;
    ASSERT_TRUE(backend_counter_frequency(&frequency));
    EXPECT_GT(frequency, 1000);  // finer than the millisecond tick clock
    int64_t previous = backend_counter();
    for (int i = 0; i < 1000; ++i) {
        int64_t now = backend_counter();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_EQ(platform_thread_id(), GetCurrentThreadId());
}

// The program's window, 64 x 48, opened once: its class registers once a
// process. Its title names this process, as the tests run side by side and
// each must find its own window. It exists, and takes messages, even where no
// GL pixel format can be had.
HWND test_window() {
    static const HWND window = [] {
        const std::string title = "message test " + std::to_string(GetCurrentProcessId());
        window_step opened = backend_open_window(title.c_str(), nullptr, 0, 0, 64, 48);
        EXPECT_NE(opened, window_step::register_class);
        EXPECT_NE(opened, window_step::create_window);
        return FindWindowA("OpenGL WinClass", title.c_str());
    }();
    return window;
}

// The window's focus messages reach the neutral input as what they are:
// losing the focus marks the window for minimising (and the pump lets go of
// every key), gaining it back ends that. The window is shared with the other
// tests, so it is left focused.
TEST(Win32Window, FocusLostAndGainedReachTheInput) {
    HWND window = test_window();
    ASSERT_NE(window, nullptr);
    for (bool focused : {false, true, false, true}) {
        SendMessageA(window, focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(int(minimise_pending()), focused ? 0 : 1) << (focused ? "focus gained" : "focus lost");
    }
}

// A new DPI (the display's scale changed, or the window went to another
// monitor) decides the viewport, and with it the scale, again from the
// window's client area, which keeps its size.
TEST(Win32Window, DpiChangeSetsTheViewportAgain) {
    HWND window = test_window();
    ASSERT_NE(window, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    ASSERT_GT(client.right - client.left, 1);
    set_viewport(1, 1);
    RECT suggested = client;
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(drawable_width, client.right - client.left);
    EXPECT_EQ(drawable_height, client.bottom - client.top);
}

void send_key(uint8_t code, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

TEST(Win32Keys, EveryKeyTheProgramActsOnReachesTheSnapshot) {
    HWND window = test_window();
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    // The window may have the focus already, when SetFocus sends no message;
    // the input is told so, as a window without it takes no keys.
    SendMessageA(window, WM_SETFOCUS, 0, 0);
    ASSERT_EQ(int(minimise_pending()), 0);
    pump_events();
    int checked = 0;
    for (const key_description& b : bindings()) {
        send_key(b.code, true);
        pump_events();
        EXPECT_TRUE(key_pressed(b.code)) << int(b.code) << " did not reach the snapshot";
        send_key(b.code, false);
        pump_events();
        EXPECT_FALSE(key_held(b.code)) << int(b.code) << " stayed held after its key went up";
        checked++;
    }
    EXPECT_GE(checked, 40);
}

// The program's path as Windows names it (a path of the build machine's is on
// Wine's drive Z:).
std::string program_path() {
    std::string path = HALVEX_PROGRAM;
    if (path.front() == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Started from a console, the program attaches to it for --help and
// --version, but output the caller sent to a file stays in the file (cmd's
// "halvex.exe --version > v.txt"). The program is started detached, so that
// it has no console of its own, as a GUI program on Windows has none, and the
// console it attaches to is this test's.
TEST(Win32Console, OutputSentToAFileStaysThereWhenTheProgramAttachesToItsConsole) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    const char* name = "halvex_version.txt";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = file;
    PROCESS_INFORMATION process{};
    std::string command = "\"" + program_path() + "\" --version";
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                               &startup, &process))
        << command;
    CloseHandle(file);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(read_file(name).substr(0, 7), "halvex ") << "--version wrote '" << read_file(name) << "' into the file";
    DeleteFileA(name);
}

TEST(Win32Touch, TouchScreenFromTheDigitizerFlags) {
    struct {
        int flags;
        touch_screen touch;
    } cases[] = {{0, touch_screen::none},   {0x40, touch_screen::none},   {0x01, touch_screen::none},
                 {0x80, touch_screen::single}, {0x81, touch_screen::single}, {0xC0, touch_screen::multi},
                 {0xFF, touch_screen::multi}};
    for (const auto& c : cases) EXPECT_EQ(touch_from_digitizer(c.flags), c.touch) << c.flags;
}

}  // namespace
