// Screenshot names, PNG names and the BMP file written byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/texture.h"
#include "unit/scratch_folder.h"

namespace {

// Checks how saved pictures are named and how a frame reaches the disk. The name tests run tables
// of cases through screenshot_name and png_name. The file tests work in a scratch folder, where a
// known pixel buffer goes out through write_bmp and the result is read back as raw bytes and
// compared field by field.
TEST(screenshot_name, counts_the_clock_in_steps_of_three_tenths) {
    struct {
        double seconds;
        const char* name;
    } cases[] = {
        {0.0, "Halvex_00000.bmp"},
        {12.34, "Halvex_00041.bmp"},    // 41.13 steps
        {0.3, "Halvex_00001.bmp"},      // exactly one step
        {29999.9, "Halvex_99999.bmp"},
        {30000.0, "Halvex_00000.bmp"},  // wraps
        {30012.34, "Halvex_00041.bmp"},
        {1e12, "Halvex_33333.bmp"},     // far beyond an int's range of steps
    };
    // The number is the count of whole 0.3 s steps, kept to its last five digits: 30012.34 s is
    // 100041.13 steps, which leaves 00041.
    for (const auto& c : cases) EXPECT_EQ(screenshot_name("Halvex", c.seconds), c.name) << c.seconds;
}

// Only a dot in the last path component, and not at its start, begins an extension. Just the last
// one is replaced, so "a.b.bmp" keeps its "a.b".
TEST(png_name, replaces_the_extension_or_appends_one) {
    struct {
        const char* bmp;
        const char* png;
    } cases[] = {
        {"Halvex_04217.bmp", "Halvex_04217.png"},
        {"shot", "shot.png"},
        {".shot", ".shot.png"},  // a leading dot is not an extension
        {"a.b.bmp", "a.b.png"},
        {"shot.", "shot.png"},
        {"", ".png"},
        {"frames.d/shot", "frames.d/shot.png"},  // a dot in a folder name is not an extension
        {"../shot", "../shot.png"},
        {"out/.shot", "out/.shot.png"},
        {"out\\x.bmp", "out\\x.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(png_name(c.bmp), c.png) << c.bmp;
}

// Reads little-endian, as BMP stores its numbers. Bytes are widened before the shift because
// uint8_t promotes to int, where a high byte shifted by 24 could reach the sign bit.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }

struct temp_folder : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override { dir = make_scratch_folder("halvex_capture_"); }
    // Runs even after a failed ASSERT has left the test body early, so no folder stays behind.
    void TearDown() override { std::filesystem::remove_all(dir); }
};

using write_bmp_test = temp_folder;

TEST_F(write_bmp_test, header_and_padded_rows_read_back) {
    struct {
        int width, height, stride;
    } cases[] = {
        {1001, 3, 3004},  // 3003 bytes of pixels, one of padding
        {4, 2, 12},       // already a multiple of four
        {1, 5, 4},
        {2, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // A row is three bytes a pixel rounded up to a multiple of four: 2 pixels make 6 bytes,
        // stored as 8.
        ASSERT_EQ(texture_stride(c.width, 3), c.stride);
        // Every byte distinct from its neighbours, padding included, so a
        // shifted or reordered row shows.
        std::vector<uint8_t> pixels(static_cast<size_t>(c.stride * c.height));
        for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k * 7 + 1);
        std::string name = (dir / "frame.bmp").string();
        write_bmp(pixels.data(), c.width, c.height, name.c_str(), 0);

        std::ifstream in(name, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint32_t data_size = static_cast<uint32_t>(c.stride * c.height);
        // Fatal on a mismatch, because the reads below index the file without checking its length.
        ASSERT_EQ(file.size(), 54 + data_size);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(u32(file, 2), 54 + data_size);
        EXPECT_EQ(u32(file, 6), 0u);
        // Pixels start after the 14-byte file header and the 40-byte info header.
        EXPECT_EQ(u32(file, 10), 54u);
        EXPECT_EQ(u32(file, 14), 40u);
        EXPECT_EQ(u32(file, 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(u32(file, 22), static_cast<uint32_t>(c.height));
        EXPECT_EQ(u16(file, 26), 1u);
        EXPECT_EQ(u16(file, 28), 24u);
        EXPECT_EQ(u32(file, 30), 0u);
        EXPECT_EQ(u32(file, 34), data_size);
        EXPECT_EQ(u32(file, 38), 2834u);
        EXPECT_EQ(u32(file, 42), 2834u);
        EXPECT_EQ(u32(file, 46), 0u);
        EXPECT_EQ(u32(file, 50), 0u);
        // The rows must arrive in buffer order with their padding, neither flipped nor with
        // channels swapped.
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 54));
    }
}

TEST_F(write_bmp_test, rewrites_an_existing_file_and_reports_an_unwritable_name) {
    std::string name = (dir / "frame.bmp").string();
    {
        std::ofstream old(name, std::ios::binary);
        // Longer than the new picture, so leftovers of the old content would show in the size.
        old << std::string(5000, 'x');
    }
    uint8_t pixels[4] = {1, 2, 3, 0};
    EXPECT_EQ(write_bmp(pixels, 1, 1, name.c_str(), 0).path, name);
    // 54 bytes of headers and one padded row of 4.
    EXPECT_EQ(std::filesystem::file_size(name), 58u);

    std::string missing = (dir / "no such folder" / "frame.bmp").string();
    saved_picture failed = write_bmp(pixels, 1, 1, missing.c_str(), 1);
    EXPECT_EQ(failed.path, "");
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(dir / "no such folder" / "frame.png"));
    // With the path and the reason, so it is never taken for saved.
    EXPECT_EQ(failed.not_saved_path, missing);
    EXPECT_EQ(failed.not_saved, "No such file or directory");
}

}  // namespace
