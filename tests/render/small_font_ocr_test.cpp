// The small font read by a machine as a person reads it: the lattice texts and
// the phase-space statistics of a 1920 x 1080 frame, drawn through their views
// with real OpenGL, handed to Debian's tesseract (enlarged smoothly, as an eye
// sees small text) and compared word for word with what was drawn. The
// statistics are figures chosen to hold every digit, so a digit that reads as
// another costs a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/beam_state.h"
#include "app/lattice.h"
#include "app/views/phase_space.h"
#include "app/views/readouts.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr int width = 1920, height = 1080;

// A crop of the frame (x, y from the top left) as a binary PGM, for convert.
void write_crop(const std::vector<uint8_t>& rgb, int x0, int y0, int w, int h, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << ' ' << h << "\n255\n";
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const uint8_t* p = &rgb[(static_cast<size_t>(height - 1 - y) * width + static_cast<size_t>(x)) * 3];
            out.put(static_cast<char>(std::max({p[0], p[1], p[2]})));
        }
}

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What tesseract reads in the crop, enlarged eight times with a linear filter
// and turned dark on light.
std::string read_text(const std::vector<uint8_t>& rgb, int x, int y, int w, int h, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string pgm = (dir / (name + ".pgm")).string(), png = (dir / (name + ".png")).string();
    const std::string txt = (dir / name).string();
    write_crop(rgb, x, y, w, h, pgm);
    const std::string enlarge =
        "convert '" + pgm + "' -filter Triangle -resize 800% -negate -bordercolor white -border 40 '" + png + "'";
    EXPECT_EQ(std::system(enlarge.c_str()), 0) << enlarge;
    const std::string ocr = "tesseract '" + png + "' '" + txt + "' --psm 6 2>/dev/null";
    EXPECT_EQ(std::system(ocr.c_str()), 0) << ocr << " (is tesseract-ocr-eng installed?)";
    return read_all(txt + ".txt");
}

TEST(SmallFont, ReadsAsWrittenByOcr) {
    use_headless_display();
    override_display_size(width, height);
    ASSERT_EQ(open_window("test", nullptr), window_step::ready);
    load_embedded_fonts();
    read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
    set_viewport(width, height);
    screen_width = width;
    screen_height = height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, height / 2, -height / 2);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    static beam_state beam{};
    beam.component = 3;
    beam.speed = 1;
    beam.distance = 0.98;
    draw_lattice_texts(&beam);
    // One particle: this frame's figures, and larger held ones beside them.
    const double x = 0.0123456, xp = 0.00345678, y = 0.0567891, yp = 0.00234567, p = 0;
    const double held[4] = {0.0789012, 0.00901234, 0.0678912, 0.00890123};
    for (int i = 0; i < 4; i++) phase_space_held_max[i] = held[i];
    draw_phase_space_panel(&x, &y, &xp, &yp, &p, 1, false, 1, 1, 0);
    glFinish();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());

    // The lattice texts at (480, 20), the statistics at (0.45 width, 3/4 height).
    const std::string lattice = read_text(rgb, 476, 16, 140, 50, "halvex_ocr_lattice");
    const std::string statistics = read_text(rgb, 860, 806, 180, 32, "halvex_ocr_statistics");
    std::multiset<std::string> read;
    std::istringstream words(lattice + "\n" + statistics);
    for (std::string w; words >> w;) read.insert(w);

    const char* expected[16] = {"Component", "Simulation", "speed",       "m/s",         "Distance",   "around",
                                "ring",      "Superperiod", "0.0123456",  "(0.0789012)", "0.00345678", "(0.00901234)",
                                "0.0567891", "(0.0678912)", "0.00234567", "(0.00890123)"};
    int as_written = 0;
    std::string missed;
    for (const char* w : expected) {
        auto at = read.find(w);
        if (at != read.end()) {
            as_written++;
            read.erase(at);
        } else {
            missed += std::string(" ") + w;
        }
    }
    RecordProperty("words_as_written", as_written);
    EXPECT_GE(as_written, 14) << "missed:" << missed << "\nread:\n" << lattice << statistics;
}

}  // namespace
