// Screen capture from a real frame: the BMP holds exactly what GL read, and the
// PNG conversion keeps or drops the BMP as the converter succeeds or not.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace fs = std::filesystem;

namespace {

// An odd width, so every row carries a padding byte.
constexpr int width = 641, height = 479;
constexpr rlim_t bmp_size = 54 + 1924 * height;

std::vector<uint8_t> read_file(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t big_endian_u32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

void expect_png_of_screen_size(const fs::path& name) {
    std::vector<uint8_t> png = read_file(name);
    ASSERT_GE(png.size(), 24u) << name;
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin())) << name;
    EXPECT_EQ(big_endian_u32(png, 16), static_cast<uint32_t>(width));
    EXPECT_EQ(big_endian_u32(png, 20), static_cast<uint32_t>(height));
}

// Runs every test in a fresh folder, with PATH and the clock put back afterwards.
struct capture : ::testing::Test {
    static void SetUpTestSuite() {
        use_headless_display();
        override_display_size(width, height);
        ASSERT_EQ(open_window("test", nullptr), window_step::ready);
    }
    fs::path dir, previous_dir;
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    void SetUp() override {
        char pattern[] = "/tmp/halvex_capture_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previous_dir = fs::current_path();
        fs::current_path(dir);
        draw_test_picture();
    }
    void TearDown() override {
        pictures_folder.clear();
        setenv("PATH", saved_path.c_str(), 1);
        fs::current_path(previous_dir);
        fs::remove_all(dir);
    }
    // Red in the top-left corner, green in the bottom-right, a grey band across.
    static void draw_test_picture() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        auto quad = [](float x0, float y0, float x1, float y1) {
            glVertex2f(x0, y0), glVertex2f(x0, y1), glVertex2f(x1, y1), glVertex2f(x1, y0);
        };
        glBegin(GL_QUADS);
        glColor3ub(255, 0, 0);
        quad(0, 0, 10, 10);
        glColor3ub(0, 255, 0);
        quad(width - 10, height - 10, width, height);
        glColor3ub(90, 90, 90);
        quad(0, 200, width, 220);
        glEnd();
        glFinish();
    }
    // A folder holding only a stand-in converter, or nothing at all.
    fs::path bin_folder() {
        fs::path bin = dir / "bin";
        fs::create_directory(bin);
        return bin;
    }
};

TEST_F(capture, bmp_holds_the_frame_as_gl_reads_it) {
    capture_framebuffer("frame.bmp", 0);
    std::vector<uint8_t> bmp = read_file("frame.bmp");
    const size_t stride = 1924;  // 641 x 3 = 1923, padded
    ASSERT_EQ(bmp.size(), 54 + stride * height);

    std::vector<uint8_t> expected(stride * height);  // zeroed, padding included
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, expected.data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bmp.begin() + 54));

    // Bottom row first, blue-green-red: the top-left red is at the start of
    // the last row, the bottom-right green at the end of the first.
    const uint8_t* first_row = &bmp[54];
    const uint8_t* last_row = &bmp[54 + stride * (height - 1)];
    EXPECT_EQ(last_row[0], 0);
    EXPECT_EQ(last_row[1], 0);
    EXPECT_EQ(last_row[2], 255);
    const uint8_t* bottom_right = first_row + 3 * (width - 1);
    EXPECT_EQ(bottom_right[0], 0);
    EXPECT_EQ(bottom_right[1], 255);
    EXPECT_EQ(bottom_right[2], 0);
    EXPECT_EQ(first_row[0], 0);

    // The padding byte of every row is zero, not left-over memory.
    for (size_t row = 0; row < height; ++row) ASSERT_EQ(bmp[54 + stride * row + 3 * width], 0) << "row " << row;
}

TEST_F(capture, screenshot_is_named_by_the_clock_and_converted) {
    double (*saved_clock)() = get_time;
    get_time = [] { return 12.34; };
    save_screenshot("Halvex");
    get_time = saved_clock;
    EXPECT_FALSE(fs::exists("Halvex_00041.bmp"));
    expect_png_of_screen_size("Halvex_00041.png");
}

// Beside the program (no pictures folder) the name is relative; what is said
// is where the file really is.
TEST_F(capture, a_saved_screenshot_is_said_with_its_full_path) {
    testing::internal::CaptureStdout();
    save_screenshot("Halvex");
    std::string said = testing::internal::GetCapturedStdout();
    const std::string prefix = "halvex: screenshot saved: ";
    ASSERT_EQ(said.substr(0, prefix.size()), prefix) << said;
    ASSERT_EQ(said.back(), '\n');
    fs::path path = said.substr(prefix.size(), said.size() - prefix.size() - 1);
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.parent_path(), fs::current_path());
    EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(capture, screenshot_goes_into_the_pictures_folder_made_when_missing_and_says_where) {
    pictures_folder = (dir / "home" / "Pictures").string();
    double (*saved_clock)() = get_time;
    get_time = [] { return 12.34; };
    testing::internal::CaptureStdout();
    save_screenshot("Halvex");
    std::string said = testing::internal::GetCapturedStdout();
    get_time = saved_clock;
    fs::path png = dir / "home" / "Pictures" / "Halvex_00041.png";
    expect_png_of_screen_size(png);
    EXPECT_FALSE(fs::exists(dir / "home" / "Pictures" / "Halvex_00041.bmp"));
    EXPECT_EQ(said, "halvex: screenshot saved: " + png.string() + "\n");
}

// A file-size limit stands in for a disk that fills; SIGXFSZ is ignored so a
// write past it fails with EFBIG instead of ending the process.
struct file_size_limit {
    rlimit saved;
    explicit file_size_limit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

// A pictures folder that is a file, one below a file, a link to a folder that
// is gone, a disk that fills up: the failure is said with the path and
// the reason, nothing is said to be saved, and no partial file stays.
TEST_F(capture, a_screenshot_that_cannot_be_written_is_reported_and_never_called_saved) {
    std::ofstream(dir / "file") << "not a folder";
    fs::create_symlink(dir / "gone", dir / "link");
    struct {
        const char* what;
        fs::path folder;
        rlim_t file_size_limit;
        std::string reason;
    } cases[] = {
        {"pictures folder is a file", dir / "file", RLIM_INFINITY, ""},
        {"pictures folder below a file", dir / "file" / "Pictures", RLIM_INFINITY, ""},
        {"pictures folder a dangling link", dir / "link", RLIM_INFINITY,
         "a link to " + (dir / "gone").string() + ", which does not exist"},
        {"disk full", dir / "Pictures", 4096, "File too large"},
        // Only the last bytes, flushed when the file is closed, find the disk full.
        {"disk full at close", dir / "Pictures", bmp_size - 1, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pictures_folder = c.folder.string();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            file_size_limit limit(c.file_size_limit);
            save_screenshot("Halvex");
        }
        std::string said = testing::internal::GetCapturedStdout();
        std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "");
        std::string start = "halvex: screenshot not saved: " + (c.folder / "Halvex_").string();
        EXPECT_EQ(report.substr(0, start.size()), start) << report;
        EXPECT_NE(report.find(".bmp: " + c.reason), std::string::npos) << report;
        EXPECT_TRUE(fs::is_regular_file(dir / "file"));
        EXPECT_FALSE(fs::exists(dir / "Pictures") && !fs::is_empty(dir / "Pictures"));
    }
}

TEST_F(capture, names_reach_the_converter_whole_and_never_a_shell) {
    const char* name = "my shot; touch pwned $(touch pwned2).bmp";
    capture_framebuffer(name, 1);
    EXPECT_FALSE(fs::exists(name));
    expect_png_of_screen_size("my shot; touch pwned $(touch pwned2).png");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));
}

// Files in a folder, by name, with their sizes.
std::map<std::string, uintmax_t> listing(const fs::path& folder) {
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return files;
}

// Only a converter that ends with status 0 makes the PNG, which then takes
// the picture's name; otherwise the BMP stays and is said to be saved, with
// why it is no PNG, and the converter's scratch file goes. Beside the program
// and in a pictures folder alike.
TEST_F(capture, the_png_is_kept_only_when_the_converter_succeeds) {
    struct {
        const char* what;
        const char* converter;  // the stand-in magick's script; null: no converter at all
        rlim_t file_size_limit;
        bool converted;
        const char* reason;
    } cases[] = {
        {"converts", "/bin/cp \"$3\" \"$4\"\n", RLIM_INFINITY, true, ""},
        {"half a PNG, then fails", "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\rIHDR' > \"$4\"\nexit 1\n", RLIM_INFINITY,
         false, "magick failed (exit status 1)"},
        {"disk fills while converting", "/bin/cat \"$3\" \"$3\" > \"$4\"\n", bmp_size + 4096, false,
         "magick failed (exit status 1)"},
        {"succeeds without writing", "exit 0\n", RLIM_INFINITY, false, "magick wrote no file"},
        {"killed", "kill -9 $$\n", RLIM_INFINITY, false, "magick failed (exit status 137)"},
        {"no converter", nullptr, RLIM_INFINITY, false, "ImageMagick (magick or convert) not found"},
    };
    double (*saved_clock)() = get_time;
    get_time = [] { return 12.34; };
    for (const char* folder : {"", "Pictures"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (*folder ? " in a pictures folder" : " beside the program"));
            fs::path bin = bin_folder();
            if (c.converter) {
                std::ofstream(bin / "magick") << "#!/bin/sh\n" << c.converter;
                fs::permissions(bin / "magick", fs::perms::owner_all);
            }
            setenv("PATH", bin.c_str(), 1);
            fs::path where = *folder ? dir / folder : dir;
            pictures_folder = *folder ? where.string() : "";
            testing::internal::CaptureStdout();
            {
                file_size_limit limit(c.file_size_limit);
                save_screenshot("Halvex");
            }
            std::string said = testing::internal::GetCapturedStdout();
            fs::path bmp = where / "Halvex_00041.bmp", png = where / "Halvex_00041.png";
            std::map<std::string, uintmax_t> left = listing(where);
            left.erase("bin");
            if (c.converted) {
                EXPECT_EQ(said, "halvex: screenshot saved: " + png.string() + "\n");
                EXPECT_EQ(left, (std::map<std::string, uintmax_t>{{"Halvex_00041.png", bmp_size}}));
            } else {
                EXPECT_EQ(said, "halvex: screenshot saved: " + bmp.string() + " (not converted to PNG: " + c.reason +
                                    ")\n");
                EXPECT_EQ(left, (std::map<std::string, uintmax_t>{{"Halvex_00041.bmp", bmp_size}}));
            }
            fs::remove(bmp);
            fs::remove(png);
            fs::remove_all(bin);
        }
    }
    get_time = saved_clock;
}

// Earlier pictures keep their bytes: a taken BMP or PNG name moves the new
// one to the next free number, and a PNG that appears under the name while
// the converter runs (another copy of the program) is not replaced either.
TEST_F(capture, a_screenshot_never_replaces_a_file) {
    fs::path pictures = dir / "Pictures";
    fs::create_directory(pictures);
    std::ofstream(pictures / "Halvex_00041.png") << "an old 64x64 picture";
    std::ofstream(pictures / "Halvex_00042.bmp") << "an old BMP";
    std::ofstream(pictures / "Halvex_00099.png") << "another";
    const std::map<std::string, uintmax_t> earlier = listing(pictures);
    pictures_folder = pictures.string();
    struct {
        const char* what;
        const char* converter;
        const char* saved;  // below pictures
        const char* reason;
    } cases[] = {
        {"converts", "/bin/cp \"$3\" \"$4\"\n", "Halvex_00043.png", ""},
        {"no converter", nullptr, "Halvex_00044.bmp", ""},
        {"the PNG's name taken meanwhile", "/bin/cp \"$3\" \"$4\"\necho other > \"${3%.bmp}.png\"\n",
         "Halvex_00045.bmp", "Halvex_00045.png exists already"},
    };
    double (*saved_clock)() = get_time;
    get_time = [] { return 12.34; };
    std::map<std::string, uintmax_t> expected = earlier;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path bin = bin_folder();
        if (c.converter) {
            std::ofstream(bin / "magick") << "#!/bin/sh\n" << c.converter;
            fs::permissions(bin / "magick", fs::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
        testing::internal::CaptureStdout();
        save_screenshot("Halvex");
        std::string said = testing::internal::GetCapturedStdout();
        fs::remove_all(bin);
        std::string reason = *c.reason ? (pictures / c.reason).string() : "";
        if (!c.converter) reason = "ImageMagick (magick or convert) not found";
        std::string expected_said = "halvex: screenshot saved: " + (pictures / c.saved).string();
        if (!reason.empty()) expected_said += " (not converted to PNG: " + reason + ")";
        EXPECT_EQ(said, expected_said + "\n");
        expected[c.saved] = bmp_size;
        if (std::string(c.what) == "the PNG's name taken meanwhile") expected["Halvex_00045.png"] = 6;
        EXPECT_EQ(listing(pictures), expected);
    }
    get_time = saved_clock;
    std::ifstream old(pictures / "Halvex_00041.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an old 64x64 picture");
}

// `magick` is preferred where it exists, and gets the quality, the BMP and the
// scratch name it writes, which ends in ".png" so it picks the format.
TEST_F(capture, magick_is_run_with_quality_95_and_both_names) {
    fs::path bin = bin_folder();
    fs::path script = bin / "magick";
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf '%s|' \"$@\" > magick_args\n"
                             "/bin/cp \"$3\" \"$4\"\n";
    fs::permissions(script, fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
    EXPECT_EQ(capture_framebuffer("frame.bmp", 1).path, "frame.png");
    std::vector<uint8_t> args = read_file("magick_args");
    EXPECT_EQ(std::string(args.begin(), args.end()), "-quality|95|frame.bmp|.frame.converting.png|");
    EXPECT_FALSE(fs::exists("frame.bmp"));
    EXPECT_FALSE(fs::exists(".frame.converting.png"));
    EXPECT_EQ(fs::file_size("frame.png"), bmp_size);  // the stand-in's copy
}

}  // namespace
