// The neutral side of the OS services: the program folder cut from the
// program's path, and touch detection from the digitizer flags.
#include <gtest/gtest.h>

#include "fake_backend.h"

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

TEST(Services, TouchScreenFromTheDigitizerFlags) {
    struct {
        int flags, touch;
    } cases[] = {{0, 0}, {0x40, 0}, {0x01, 0}, {0x80, 1}, {0x81, 1}, {0xC0, 2}, {0xFF, 2}};
    for (const auto& c : cases) {
        reset_platform_state();
        fake.digitizer_flags = c.flags;
        EXPECT_EQ(detect_touch_screen(), c.touch) << c.flags;
    }
}

}  // namespace
