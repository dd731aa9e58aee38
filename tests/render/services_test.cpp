// The OS services through the real SDL backend: program folder, files,
// running programs without a shell, the PATH search, the clock and sleeping.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/services.h"

namespace {

// Checks each service against what std::filesystem, an exit status or a second clock reading
// reports independently. The tests share no objects, but the current folder belongs to the whole
// process, so this one saves it first and restores it last. It starts from / so that the move to
// the program's folder shows, and a refused change must leave the folder where it was.
TEST(Services, WorkingDirectoryBecomesTheProgramsFolder) {
    std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    set_working_dir_to_program_folder();
    EXPECT_EQ(std::filesystem::current_path(), program.parent_path());
    EXPECT_TRUE(set_working_dir("/"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path("/"));
    EXPECT_FALSE(set_working_dir("/halvex-no-such-folder"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path("/"));
    std::filesystem::current_path(before);
}

TEST(Services, RunProgramReturnsTheExitStatusWithoutAShell) {
    const char* exits_3[] = {"sh", "-c", "exit 3", nullptr};
    EXPECT_EQ(run_program(exits_3), 3);
    const char* ok[] = {"true", nullptr};
    EXPECT_EQ(run_program(ok), 0);
    // Arguments reach the program as they are: no word splitting, no globbing.
    std::string out = testing::TempDir() + "halvex services * test";
    // Split at its blanks, the file name would reach touch as four arguments and the exact path
    // would not exist afterwards.
    const char* touch[] = {"touch", out.c_str(), nullptr};
    EXPECT_EQ(run_program(touch), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(delete_file(out.c_str()));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(delete_file(out.c_str()));
    const char* missing[] = {"halvex-no-such-program", nullptr};
    EXPECT_EQ(run_program(missing), -1);
}

// Existing is not enough: /etc/passwd lacks execute permission and /usr/bin is a folder, so both
// are refused.
TEST(Services, ProgramOnPath) {
    struct {
        const char* name;
        bool found;
    } cases[] = {{"sh", true}, {"halvex-no-such-program", false}, {"/bin/sh", true},
                 {"/etc/passwd", false}, {"", false}, {"/usr/bin", false}};
    for (const auto& c : cases) EXPECT_EQ(program_on_path(c.name), c.found) << c.name;
}

TEST(Services, ClockIsMonotonicAndSleepPasses) {
    double t0 = get_time();
    EXPECT_GT(t0, 0.0);
    platform_sleep_ms(20);
    double t1 = get_time();
    // One millisecond of slack below the 20 requested.
    EXPECT_GE(t1 - t0, 0.019);
    pace_frame(t1, 0.005);
    EXPECT_GE(get_time(), t1 + 0.005);
    EXPECT_NE(platform_thread_id(), 0u);
}

}  // namespace
