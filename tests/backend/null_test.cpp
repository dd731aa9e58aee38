// The null backend's files that never replace another: a free name is created
// and written byte for byte; a taken one, by a creation or a rename, keeps
// its file's bytes and the call fails with EEXIST.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/gfx_opengl/backend.h"
#include "unit/scratch_folder.h"

namespace {

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(NullFiles, ATakenNameKeepsItsFile) {
    const std::filesystem::path dir = make_scratch_folder("halvex_null_files_");
    const std::string taken = (dir / "taken.bmp").string(), free_name = (dir / "free.bmp").string();
    std::ofstream(taken, std::ios::binary) << "an old picture";

    errno = 0;
    std::FILE* replaced = backend_create_new_file(taken.c_str());
    EXPECT_EQ(replaced, nullptr);
    EXPECT_EQ(errno, EEXIST);
    if (replaced) std::fclose(replaced);
    EXPECT_EQ(bytes_of(taken), "an old picture");

    std::FILE* made = backend_create_new_file(free_name.c_str());
    ASSERT_NE(made, nullptr);
    std::fputs("new\r\n", made);
    std::fclose(made);
    EXPECT_EQ(bytes_of(free_name), "new\r\n");

    EXPECT_EQ(backend_rename_new(free_name.c_str(), taken.c_str()), EEXIST);
    EXPECT_EQ(bytes_of(taken), "an old picture");
    EXPECT_EQ(bytes_of(free_name), "new\r\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
