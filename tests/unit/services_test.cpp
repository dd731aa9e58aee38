// The neutral side of the OS services: the program folder cut from the
// program's path, and touch detection.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "support/gfx_opengl/services.h"

namespace {

TEST(Services, WorkingDirectoryIsTheProgramPathUpToItsLastSeparator) {
    struct {
        const char* program;
        const char* folder;  // null: the directory is left alone
    } cases[] = {
        {"C:\\Games\\Halvex\\halvex.exe", "C:\\Games\\Halvex"},
        {"/usr/local/bin/halvex", "/usr/local/bin"},
        {"/opt/halvex 2/bin\\odd/halvex", "/opt/halvex 2/bin\\odd"},
        {"/halvex", "/"},
        {"halvex", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        reset_platform_state();
        fake.program_path = c.program;
        set_working_dir_to_program_folder();
        if (c.folder) {
            EXPECT_EQ(fake.current_dirs, std::vector<std::string>{c.folder}) << c.program;
        } else {
            EXPECT_TRUE(fake.current_dirs.empty()) << c.program;
        }
    }
    // A path longer than the 500-byte buffer is not cut short into a wrong folder.
    reset_platform_state();
    fake.program_path = "/" + std::string(520, 'x') + "/halvex";
    set_working_dir_to_program_folder();
    EXPECT_TRUE(fake.current_dirs.empty());
}

TEST(Services, TouchScreenAsTheBackendReportsIt) {
    struct {
        touch_screen touch;
        int detected;
    } cases[] = {{touch_screen::none, 0}, {touch_screen::single, 1}, {touch_screen::multi, 2}};
    for (const auto& c : cases) {
        reset_platform_state();
        fake.touch = c.touch;
        EXPECT_EQ(detect_touch_screen(), c.detected);
    }
}

}  // namespace
