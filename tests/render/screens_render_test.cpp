// The views and screens drawn with real OpenGL and read back: pole symbols and
// their polarity, readout and luminosity colours, the luminosity bar, the
// scraper line, the ring map and its camera, the phase-space panel with its
// held maxima, the help page under scripted input, and the game caption.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/beam_state.h"
#include "app/lattice.h"
#include "app/views/beam_view.h"
#include "app/views/game_caption.h"
#include "app/views/help_screen.h"
#include "app/controls.h"
#include "app/views/phase_space.h"
#include "app/views/readouts.h"
#include "app/views/ring_view.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/internal.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

// Most views are checked on a 4:3 800 x 600 screen in the lower left of the
// window; the texts the layout places, on a 1920 x 1080 one as large as the
// window, where they keep their fixed places.
constexpr int width = 800, height = 600, wide = 1920, tall = 1080;

struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};
constexpr rgb black{0, 0, 0};
rgb colour_of(int c) { return {(c >> 16) & 255, (c >> 8) & 255, c & 255}; }

std::ostream& operator<<(std::ostream& os, const rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

struct frame {
    std::vector<uint8_t> pixels;
    int w = width, h = height;
    // Screen coordinates: y grows downward from the top row.
    rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return black;
        const uint8_t* p = &pixels[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels of exactly colour c in the box [x0, x1] x [y0, y1].
    int count(rgb c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) n += at(x, y) == c;
        return n;
    }
    int lit(int x0, int y0, int x1, int y1) const {
        return (x1 - x0 + 1) * (y1 - y0 + 1) - count(black, x0, y0, x1, y1);
    }
    // The brightest pixel of the box: where a glyph's texel is full, text
    // shows its colour unchanged.
    rgb brightest(int x0, int y0, int x1, int y1) const {
        rgb best = black;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                rgb c = at(x, y);
                if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
            }
        return best;
    }
};

frame read_frame(GLenum buffer = GL_BACK) {
    glFinish();
    frame f;
    f.w = screen_width;
    f.h = screen_height;
    f.pixels.resize(static_cast<size_t>(f.w) * static_cast<size_t>(f.h) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(buffer);
    glReadPixels(0, 0, f.w, f.h, GL_RGB, GL_UNSIGNED_BYTE, f.pixels.data());
    glReadBuffer(GL_BACK);
    return f;
}

void use_default_lattice() {
    read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
}

struct screens : ::testing::Test {
    static void SetUpTestSuite() {
        use_headless_display();
        override_display_size(wide, tall);
        ASSERT_EQ(open_window("test", nullptr), window_step::ready);
        load_embedded_fonts();
    }
    void SetUp() override {
        set_viewport(width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        select_default_font();
        use_default_lattice();
        view_aspect = width * 0.15 / height;
        view_scale = width / view_aspect;  // 4000 pixels per metre: 0.15 m fill the height
        view_centre_x = width / 2;
        view_centre_y = height / 2;
        beam = beam_state{};
        beam.count = max_particles;
        beam.component = -1;
        beam.speed = 1.0;
        beam.peak_luminosity = 1e-6;
    }
    beam_state beam{};
};

// ---- pole symbols ----------------------------------------------------------

constexpr rgb north{255, 51, 51}, south{51, 153, 255}, body{51, 51, 51};

// The colour at radius rad and angle a around the beam view's centre.
rgb polar(const frame& f, double rad, double a) {
    return f.at(static_cast<int>(width / 2 + rad * std::cos(a)), static_cast<int>(height / 2 + rad * std::sin(a)));
}

TEST_F(screens, pole_faces_show_polarity_for_the_magnet_keys) {
    // R = 280 pixels: faces from 288.4 to 296.8, the body beyond to 840.
    const double face = 292, body_radius = 305;
    const double pi = std::acos(-1.0);
    struct {
        const char* key;
        double strength;
        int poles;
        double north_angle, south_angle;
    } cases[] = {
        {"2", 1.0 / 30, 2, pi / 2, 3 * pi / 2},       // lower pole north
        {"3", -1.0 / 30, 2, 3 * pi / 2, pi / 2},      // swapped
        {"4", 2, 4, pi / 4, 3 * pi / 4},              // lower right north, lower left south
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_pole_symbols(c.strength, c.poles);
        frame f = read_frame();
        EXPECT_EQ(polar(f, face, c.north_angle), north);
        EXPECT_EQ(polar(f, face, c.south_angle), south);
        // The dark body just beyond the face, away from the label, and
        // nothing inside the aperture or in the gaps between poles.
        const double half_width = pi / (1.5 * c.poles);
        EXPECT_EQ(polar(f, body_radius, c.north_angle + 0.7 * half_width), body);
        EXPECT_EQ(polar(f, 200, c.north_angle), black);
        EXPECT_EQ(polar(f, face, c.north_angle + 1.2 * half_width), black);
        // Past the pole's edge, still inside the other quadrant's gap.
        EXPECT_EQ(polar(f, face, c.north_angle + pi / c.poles), black);
    }
}

TEST_F(screens, pole_labels_are_white_letters_beside_the_faces) {
    draw_pole_symbols(2, 4);
    frame f = read_frame();
    // The lower right label's cell starts half a line up and left of radius
    // 1.1 x r1 = 317.2 at 45 degrees, drawn additively over the grey body.
    rgb label = f.brightest(610, 510, 640, 540);
    EXPECT_GT(label.r + label.g + label.b, 3 * 51 + 100) << label;
    EXPECT_EQ(label.r, label.b);  // white text over grey stays grey-white
    // Pole symbols leave the default font selected: an "N" measures the same.
    float after = measure_text("N");
    select_default_font();
    EXPECT_EQ(measure_text("N"), after);
}

// White text adds light: over the pole body's grey 51 it shows as 51 plus its
// coverage, whatever colour lies beside it.
int light_over_body(const frame& f, int x, int y) {
    rgb c = f.at(x, y);
    return std::max(0, std::min({c.r, c.g, c.b}) - 51);
}

TEST_F(screens, pole_labels_read_n_on_north_faces_and_s_on_south_faces) {
    // The two letters as the caption font draws them alone over the body's
    // grey, at each quarter-pixel offset (text is filtered, so where a label
    // falls between pixels shapes its edges): the light of each letter cell.
    select_font("captionfont");
    const int cell = current_line_height + 2;
    const char names[2][2] = {"N", "S"};
    std::vector<std::vector<int>> glyphs[2];
    for (int k = 0; k < 2; k++)
        for (int q = 0; q < 16; q++) {
            glClearColor(0.2f, 0.2f, 0.2f, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            draw_text_at(100 + 0.25f * static_cast<float>(q % 4), 100 + 0.25f * static_cast<float>(q / 4), names[k], 0xFFFFFF);
            frame f = read_frame();
            std::vector<int> light;
            for (int y = 99; y < 99 + cell; y++)
                for (int x = 99; x < 99 + cell; x++) light.push_back(light_over_body(f, x, y));
            glyphs[k].push_back(light);
        }
    glClearColor(0, 0, 0, 0);
    select_default_font();
    int letter_light = 0;
    for (int v : glyphs[0][0]) letter_light += v;
    ASSERT_GT(letter_light, 204 * 10);
    ASSERT_NE(glyphs[0][0], glyphs[1][0]);

    const double pi = std::acos(-1.0);
    // R = 280 pixels; the labels lie about 1.1 x 1.03 R from the centre,
    // within the body beyond the faces. The dipole's fall off the screen.
    const double label_radius = 1.1 * 1.03 * 280, face = 292;
    struct {
        double strength;
        int poles;
    } cases[] = {{2, 4}, {-2, 4}, {5, 6}, {-5, 6}, {-3, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.poles << " poles, strength " << c.strength);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_pole_symbols(c.strength, c.poles);
        frame f = read_frame();
        int norths = 0, read_labels = 0;
        for (int i = 0; i < c.poles; i++) {
            const double a = (i + 0.5) * 2 * pi / c.poles;
            const int lx = static_cast<int>(width / 2 + label_radius * std::cos(a)) - cell / 2;
            const int ly = static_cast<int>(height / 2 + label_radius * std::sin(a)) - cell / 2;
            if (lx < 8 || ly < 8 || lx + cell + 8 > width || ly + cell + 8 > height) continue;
            rgb colour = polar(f, face, a);
            ASSERT_TRUE(colour == north || colour == south) << "pole " << i << ": " << colour;
            // The letter whose light, placed anywhere near the label's place,
            // differs least from what is drawn there.
            int best[2] = {1 << 30, 1 << 30};
            for (int k = 0; k < 2; k++)
                for (const std::vector<int>& glyph : glyphs[k])
                    for (int dy = -4; dy <= 4; dy++)
                        for (int dx = -4; dx <= 4; dx++) {
                            int off = 0;
                            for (int y = 0; y < cell; y++)
                                for (int x = 0; x < cell; x++)
                                    off += std::abs(light_over_body(f, lx + dx + x, ly + dy + y) -
                                                    glyph[static_cast<size_t>(y * cell + x)]);
                            best[k] = std::min(best[k], off);
                        }
            const int read = best[0] <= best[1] ? 0 : 1;
            EXPECT_LE(best[read], letter_light / 5)
                << "pole " << i << ": no letter (" << best[0] << " off N, " << best[1] << " off S)";
            EXPECT_STREQ(names[read], colour == north ? "N" : "S") << "pole " << i;
            norths += colour == north;
            read_labels++;
        }
        EXPECT_GE(read_labels, c.poles / 2);
        EXPECT_GE(norths, 1);
        EXPECT_LT(norths, read_labels);
    }
}

// ---- readouts --------------------------------------------------------------

TEST_F(screens, readouts_are_bright_when_nonzero_and_dim_at_zero) {
    set_viewport(wide, tall);
    draw_readouts(&beam, false);
    frame zero = read_frame();
    const int x = 3 * wide / 4;
    const int rows[4] = {0, 10, 20, 35};
    for (int y : rows) EXPECT_EQ(zero.brightest(x, y, wide - 1, y + 8), colour_of(0x008000)) << y;
    // No mode label and no bend line outside those modes.
    EXPECT_EQ(zero.lit(0, 0, x - 1, 40), 0);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beam.quad_strength = 2, beam.sextupole_strength = 0, beam.octupole_strength = -900, beam.solenoid_strength = 1;
    draw_readouts(&beam, false);
    frame set = read_frame();
    EXPECT_EQ(set.brightest(x, 0, wide - 1, 8), colour_of(0x00FF00));
    EXPECT_EQ(set.brightest(x, 10, wide - 1, 18), colour_of(0x008000));
    EXPECT_EQ(set.brightest(x, 20, wide - 1, 28), colour_of(0x00FF00));
    EXPECT_EQ(set.brightest(x, 35, wide - 1, 43), colour_of(0x00FF00));
}

TEST_F(screens, mode_labels_and_bend_line_follow_the_modes) {
    set_viewport(wide, tall);
    beam.fodo_mode = true;
    beam.component = 44;  // the long bend
    beam.bend_active = true;
    draw_readouts(&beam, true);
    frame f = read_frame();
    EXPECT_EQ(f.brightest(wide / 2, 0, 3 * wide / 4 - 1, 8), colour_of(0x00FFFF));
    EXPECT_EQ(f.brightest(wide / 4, 0, wide / 2 - 1, 8), colour_of(0x00FF00));

    // A straight element: radius 0.00, dim. Lattice mode ending this frame: no line.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beam.fodo_mode = false;
    beam.component = 3;
    beam.bend_active = false;
    draw_readouts(&beam, true);
    f = read_frame();
    EXPECT_EQ(f.brightest(wide / 4, 0, wide / 2 - 1, 8), colour_of(0x008000));
    EXPECT_EQ(f.lit(wide / 2, 0, 3 * wide / 4 - 1, 8), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_readouts(&beam, false);
    EXPECT_EQ(read_frame().lit(0, 0, 3 * wide / 4 - 1, 40), 0);
}

TEST_F(screens, luminosity_text_colour_follows_its_power_of_ten) {
    set_viewport(wide, tall);
    struct {
        double luminosity;
        int colour;
    } cases[] = {{5e30, 0x808000}, {5e31, 0xC0C000}, {5e32, 0xFFF000}, {5e33, 0xFFFF80}, {5e34, 0xFFFFFF}};
    const int x = 3 * wide / 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.luminosity);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        select_default_font();
        beam.luminosity = c.luminosity;
        beam.peak_luminosity = c.luminosity;
        draw_luminosity_texts(&beam);
        EXPECT_EQ(current_line_height, 16);  // ":scale=2" stays for the loss line
        frame f = read_frame();
        EXPECT_EQ(f.brightest(x, 50 - 4, wide - 1, 50 + 15), colour_of(c.colour));
        // The peak line one and a half lines lower, in blue.
        EXPECT_EQ(f.brightest(x, 74 - 4, wide - 1, 74 + 15), colour_of(0x0000FF));
    }
}

TEST_F(screens, right_column_texts_end_inside_a_narrow_screen) {
    set_viewport(wide, height);
    beam.luminosity = beam.peak_luminosity = 5e33;
    beam.count = 9876;
    beam.quad_strength = -12.5;
    auto draw_right_column = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_readouts(&beam, false);
        draw_luminosity_texts(&beam);
        draw_loss_and_reset(&beam, false);
    };
    // Where the texts fit they start at three quarters of the width (720).
    draw_right_column();
    frame roomy = read_frame();
    EXPECT_EQ(roomy.lit(0, 0, 3 * wide / 4 - 1, height - 1), 0);
    EXPECT_GT(roomy.lit(3 * wide / 4, 0, wide - 1, 45), 50);
    EXPECT_GT(roomy.lit(3 * wide / 4, 46, wide - 1, 115), 200);
    // A 600 x 450 screen (the lower left of the buffer): every text ends
    // inside it.
    set_viewport(600, 450);
    draw_right_column();
    set_viewport(wide, height);
    frame narrow = read_frame();
    const int top = height - 450;
    EXPECT_EQ(narrow.lit(600, 0, wide - 1, height - 1), 0);
    EXPECT_GT(narrow.lit(300, top, 599, top + 200), 200);
}

TEST_F(screens, loss_line_only_when_particles_are_lost) {
    set_viewport(wide, tall);
    select_font(":scale=2");
    draw_loss_and_reset(&beam, false);
    frame full = read_frame();
    EXPECT_EQ(full.lit(0, 0, wide - 1, tall - 1), 0);

    select_font(":scale=2");
    beam.count = 9876;
    draw_loss_and_reset(&beam, false);
    frame lost = read_frame();
    // At 3 x 16 + 50 = 98, in red; the default font is selected again.
    EXPECT_EQ(lost.brightest(3 * wide / 4, 98, wide - 1, 98 + 15), colour_of(0xFF0000));
    EXPECT_EQ(lost.lit(0, 0, wide - 1, 97), 0);
    EXPECT_EQ(current_line_height, 8);
}

TEST_F(screens, reset_label_fires_under_the_pointer_on_touch_screens) {
    set_viewport(wide, tall);
    const int left = wide / 2;
    beam.touch_screen = 1;
    struct {
        int x, y;
        bool fired;
    } cases[] = {{5, 5, false}, {left + 2, 52, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fired);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        beam.count = max_particles;
        EXPECT_EQ(on_reset_button(c.x, c.y), c.fired);
        draw_loss_and_reset(&beam, c.fired);
        frame f = read_frame();
        EXPECT_EQ(beam.count, max_particles);  // drawing it fires nothing
        // White when it fired (or the beam is empty), dark red otherwise.
        EXPECT_EQ(f.brightest(left, 50, left + 60, 58), colour_of(c.fired ? 0xFFFFFF : 0x800000));
    }
    // Pressed: the beam is emptied, for the reset beam.
    press_reset_button(&beam);
    EXPECT_EQ(beam.count, 0);
    // Without a touch screen there is no label.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beam.touch_screen = 0;
    beam.count = max_particles;
    draw_loss_and_reset(&beam, false);
    EXPECT_EQ(read_frame().lit(0, 0, wide - 1, tall - 1), 0);
}

TEST_F(screens, help_hint_sits_on_the_bottom_line_in_grey) {
    draw_help_hint();
    frame f = read_frame();
    EXPECT_EQ(f.brightest(0, height - 8, 200, height - 1), colour_of(0x808080));
    EXPECT_EQ(f.lit(0, 0, width - 1, height - 10), 0);
}

// ---- luminosity bar and scraper ----------------------------------------------

TEST_F(screens, luminosity_bar_height_is_proportional_to_the_luminosity) {
    // 1.875e33 is half of the full-height 3.75e33; the peak outline reaches
    // the top at 3.75e33.
    beam.luminosity = 1.875e33;
    beam.peak_luminosity = 3.75e33;
    draw_luminosity_bar(&beam);
    frame f = read_frame();
    const rgb fill = colour_of(0xFFFF80), outline{0, 0, 255};
    const int column = 772;  // between 0.94 W = 752 and 0.99 W = 792
    EXPECT_NEAR(f.count(fill, column, 0, column, height - 1), height / 2, 1);
    EXPECT_EQ(f.at(column, 310), fill);
    EXPECT_EQ(f.at(column, 290), black);
    // The fill spans the bar's width and nothing beyond it.
    EXPECT_EQ(f.at(753, 400), fill);
    EXPECT_EQ(f.at(791, 400), fill);
    EXPECT_EQ(f.at(749, 400), black);
    EXPECT_EQ(f.at(794, 400), black);
    // The outline's sides above the fill, and its top near the screen's top.
    EXPECT_GT(f.count(outline, 750, 100, 753, 100), 0);
    EXPECT_GT(f.count(outline, 789, 100, 792, 100), 0);
    EXPECT_GT(f.count(outline, column, 0, column, 3), 0);
}

TEST_F(screens, scraper_line_is_the_apertures_chord_at_its_position) {
    struct {
        double position;
        int x, half_length;
    } cases[] = {
        {0.03, 520, 252},  // 4000 x 0.03 + 400; sqrt(0.07^2 - 0.03^2) x 4000 = 252.98
        {0.0, 400, 280},
    };
    const rgb red = colour_of(0x800000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        beam.scraper_position = c.position;
        draw_scraper(&beam);
        frame f = read_frame();
        int in_column = f.count(red, c.x - 1, 0, c.x, height - 1);
        EXPECT_NEAR(in_column, 2 * c.half_length, 1);
        EXPECT_EQ(f.count(red, 0, 0, width - 1, height - 1), in_column);  // one column only
        EXPECT_EQ(f.lit(0, 0, width - 1, height / 2 - c.half_length - 2), 0);
    }
}

// ---- ring map ----------------------------------------------------------------

constexpr rgb purple{128, 0, 128}, teal{0, 128, 128}, dark_red{128, 0, 0}, white{255, 255, 255};
// (200.5, 200.5) truncated; u = 8 map pixels per metre.
constexpr int anchor_x = width / 4, anchor_y = height / 3;

void draw_ring(double distance) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_ring_view_within({0, 0, width, height}, {anchor_x, anchor_y}, 0x800080, 0x800000, 0x008080, 0xFFFFFF, distance);
}

// The diamond: every white pixel lies within two pixels of the anchor.
void expect_marker_on_anchor(const frame& f) {
    int near = f.count(white, anchor_x - 3, anchor_y - 3, anchor_x + 3, anchor_y + 3);
    EXPECT_GE(near, 6);
    EXPECT_EQ(f.count(white, 0, 0, width - 1, height - 1), near);
}

TEST_F(screens, ring_map_starts_at_the_anchor_heading_down_and_follows_the_beam) {
    // The run's first lattice frame: the camera is still at rest.
    draw_ring(1e-6);
    frame first = read_frame();
    expect_marker_on_anchor(first);
    // The first drift, D1, runs 20 pixels straight down from 3 pixels below it.
    for (int y = anchor_y + 5; y <= anchor_y + 20; y++)
        EXPECT_GT(first.count(purple, anchor_x - 1, y, anchor_x + 1, y), 0) << y;
    // Then the defocusing quadrupole's inner box, 6.4 pixels each side.
    EXPECT_GT(first.count(teal, anchor_x - 8, anchor_y + 25, anchor_x - 6, anchor_y + 30), 0);
    EXPECT_GT(first.count(teal, anchor_x + 5, anchor_y + 25, anchor_x + 7, anchor_y + 30), 0);
    // Focusing boxes further on.
    EXPECT_GT(first.count(dark_red, anchor_x - 20, anchor_y + 30, anchor_x + 20, anchor_y + 60), 0);

    // In the long drift D2 of the second superperiod, once the camera has
    // had time to turn: the beam sits on the anchor and its path runs
    // straight down through it.
    const double in_d2 = superperiod_length + 8.0;
    for (int i = 0; i < 800; i++) draw_ring(in_d2);
    frame settled = read_frame();
    expect_marker_on_anchor(settled);
    for (int dy : {-16, -10, 6, 12, 20})
        EXPECT_GT(settled.count(purple, anchor_x - 1, anchor_y + dy, anchor_x + 1, anchor_y + dy), 0) << dy;
    EXPECT_EQ(settled.count(purple, anchor_x - 15, anchor_y - 1, anchor_x - 3, anchor_y + 1), 0);
    EXPECT_EQ(settled.count(purple, anchor_x + 3, anchor_y - 1, anchor_x + 15, anchor_y + 1), 0);

    // An empty lattice has no ring: nothing drawn and the camera kept, so the
    // next frame with the lattice is the settled picture again (the camera
    // still turns by a few millionths of a radian a frame).
    lattice_count = 0;
    superperiod_length = 0;
    draw_ring(in_d2);
    EXPECT_EQ(read_frame().lit(0, 0, width - 1, height - 1), 0);
    use_default_lattice();
    draw_ring(in_d2);
    frame again = read_frame();
    int changed = 0;
    for (size_t i = 0; i < again.pixels.size(); i += 3) changed += again.pixels[i] != settled.pixels[i];
    EXPECT_LE(changed, 10);
    expect_marker_on_anchor(again);
}

TEST_F(screens, ring_map_bends_turn_the_heading_towards_positive_angles) {
    // One bend of a tenth of a turn a superperiod: the ring is a circle of
    // radius 5 m / (pi / 5) = 7.958 m, 63.66 pixels at u = 8.
    const double pi = std::acos(-1.0);
    const char text[] = "B 5 0 0.62831853071795865\r\n";
    read_lattice_text(text, sizeof text - 1);
    ASSERT_EQ(lattice_count, 1);
    const double R = 5 / (pi / 5) * 8;
    // Half-way through the first bend, once the camera has settled: the beam
    // on the anchor and its bend starting straight down the screen. Travel at
    // heading t is along (-sin t, cos t), and a bend of positive radius turns
    // t up from 0; a quarter turn on, the path heads left. So the bend's start
    // lies R (1 - cos(pi/10)), R sin(pi/10) up and right of the anchor and
    // the circle's centre R to the left of that start.
    for (int i = 0; i < 3000; i++) draw_ring(2.5);
    frame f = read_frame();
    expect_marker_on_anchor(f);
    const double ax = anchor_x + 0.5, ay = anchor_y + 0.5, a = pi / 10;
    const double start_x = ax + R * (1 - std::cos(a)), start_y = ay - R * std::sin(a);
    const double centre_x = start_x - R, centre_y = start_y;
    int on_circle = 0, off_circle = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            if (!(f.at(x, y) == purple)) continue;
            const double d = std::hypot(x + 0.5 - centre_x, y + 0.5 - centre_y);
            (std::fabs(d - R) <= 2 ? on_circle : off_circle)++;
        }
    EXPECT_EQ(off_circle, 0);
    EXPECT_GT(on_circle, 300);  // most of the 400-pixel circumference
    // The far side of the ring, diametrically across from the anchor, is
    // drawn; its mirror image across the anchor's column is empty.
    const int far_x = static_cast<int>(2 * centre_x - ax), far_y = static_cast<int>(2 * centre_y - ay);
    EXPECT_GT(f.count(purple, far_x - 2, far_y - 2, far_x + 2, far_y + 2), 0);
    const int mirror_x = static_cast<int>(2 * ax - far_x);
    EXPECT_EQ(f.lit(mirror_x - 6, far_y - 6, mirror_x + 6, far_y + 6), 0);
}

TEST_F(screens, ring_map_quadrupole_boxes_widen_by_the_strength) {
    // One straight focusing element of k = 1 m^-2, 10 m long: ten in the ring.
    const char text[] = "Q 10 1.235293713 0\r\n";
    read_lattice_text(text, sizeof text - 1);
    ASSERT_NEAR(lattice_k[0], 1.0, 1e-12);
    // Whatever the camera did before, a straight ring turns it back to heading down.
    for (int i = 0; i < 2500; i++) draw_ring(5.0);
    frame f = read_frame();
    expect_marker_on_anchor(f);
    // Inner sides at 200.5 -+ 6.4, outer ones u = 8 further out at -+ 14.4;
    // the element starts 40 pixels above the beam.
    const int y = anchor_y - 20;
    EXPECT_GT(f.count(dark_red, 193, y, 195, y), 0);
    EXPECT_GT(f.count(dark_red, 206, y, 208, y), 0);
    EXPECT_GT(f.count(dark_red, 185, y, 187, y), 0);
    EXPECT_GT(f.count(dark_red, 214, y, 216, y), 0);
    EXPECT_EQ(f.count(dark_red, 188, y, 192, y) + f.count(dark_red, 209, y, 213, y), 0);
    EXPECT_EQ(f.count(dark_red, 170, y, 184, y) + f.count(dark_red, 217, y, 230, y), 0);
    EXPECT_GT(f.count(purple, 199, y, 201, y), 0);
    // The entrance edge of the beam's element crosses the path there, and
    // nothing of the ring lies above it.
    EXPECT_GT(f.count(dark_red, 190, anchor_y - 41, 190, anchor_y - 39), 0);
    EXPECT_EQ(f.lit(0, 0, width - 1, anchor_y - 43), 0);
}

TEST_F(screens, lattice_texts_say_the_element_speed_distance_and_superperiod) {
    set_viewport(wide, tall);
    // One turn of the 163.362818 m ring plus 40 m: 40 m round, and 203.36 m
    // is 12.45 superperiods of 16.3362818 m, so in the 13th, the ring's 3rd.
    beam.distance = 163.362818 + 40;
    beam.speed = 2;
    beam.component = 3;  // the fourth record of the built-in lattice, D1
    draw_lattice_texts(&beam);
    frame drawn = read_frame();
    // The lines they must say, drawn as plain text in the same small font at
    // the lattice texts' rows, a quarter of the way across.
    const struct {
        float y;
        std::string_view text;
    } lines[] = {{20, "Component #3 D1"},
                 {40, "Simulation speed 2.00 m/s"},
                 {50, "Distance around ring 40.00 m"},
                 {60, "Superperiod 3 / 10"}};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    select_font("ncgismall");
    begin_text();
    for (const auto& l : lines) draw_text(wide / 4, l.y, {l.text.data(), l.text.size() + 1}, 0xFFFFFF);
    end_text();
    select_default_font();
    frame expected = read_frame();
    for (const auto& l : lines) {
        SCOPED_TRACE(l.text);
        const int y0 = static_cast<int>(l.y);
        int lit = 0, differing = 0;
        for (int y = y0; y < y0 + 10; y++)
            for (int x = 0; x < wide; x++) {
                lit += !(expected.at(x, y) == black);
                differing += !(drawn.at(x, y) == expected.at(x, y));
            }
        EXPECT_GT(lit, 20);
        EXPECT_EQ(differing, 0);
    }
    // Nothing else: the rows above, between and below hold no other text.
    EXPECT_EQ(drawn.lit(0, 0, wide - 1, 19) + drawn.lit(0, 30, wide - 1, 39) + drawn.lit(0, 70, wide - 1, tall - 1),
              0);
}

// ---- phase-space panel -------------------------------------------------------

struct particles {
    std::vector<double> x, y, xp, yp, momentum;
    explicit particles(int n)
        : x(static_cast<size_t>(n)), y(static_cast<size_t>(n)), xp(static_cast<size_t>(n)), yp(static_cast<size_t>(n)),
          momentum(static_cast<size_t>(n), 1.0) {}
    // The graphs in the lower thirds of the screen, the statistics between them.
    void draw(int count, bool highlight, double spread) {
        const double s = width / (1.5 * view_aspect);
        const layout_box graphs[2] = {{0, height / 2, width / 3, height}, {2 * width / 3, height / 2, width, height}};
        draw_phase_space_panel_at(graphs, {static_cast<float>(0.45 * width), 3 * height / 4}, x.data(), y.data(),
                                  xp.data(), yp.data(), momentum.data(), count, highlight, s, 2 * s, spread);
    }
};

TEST_F(screens, phase_space_axes_points_and_highlight) {
    particles p(2);
    // At s = 2666.7 px/m: (133 + 26.7, 450 - 10.7) in the left graph and
    // (666 - 53.3, 450 + 16.5) in the right one.
    p.x[0] = 0.01, p.xp[0] = 0.002, p.y[0] = -0.02, p.yp[0] = -0.0031;
    // Particle 1 lies beyond the left graph's inner edge; it still shows on the right.
    p.x[1] = 0.12, p.xp[1] = 0, p.y[1] = 0.03, p.yp[1] = 0.001;
    p.draw(2, false, 0);
    frame f = read_frame();
    const rgb grey{128, 128, 128};
    EXPECT_GT(f.count(grey, 0, 449, 266, 450), 260);
    EXPECT_GT(f.count(grey, 533, 449, 799, 450), 260);
    EXPECT_GT(f.count(grey, 132, 300, 133, 599), 295);
    EXPECT_GT(f.count(grey, 665, 300, 666, 599), 295);
    EXPECT_EQ(f.at(159, 439), white);
    EXPECT_EQ(f.at(612, 466), white);
    EXPECT_EQ(f.at(746, 444), white);
    EXPECT_EQ(f.count(white, 0, 300, 266, 599), 1);  // particle 1 clipped on the left
    EXPECT_EQ(f.count(white, 560, 300, 799, 599), 2);
    // The statistics text between the graphs; nothing in the upper half.
    EXPECT_EQ(f.brightest(360, 450, 532, 480), white);
    EXPECT_EQ(f.lit(0, 0, width - 1, 298), 0);

    // With a momentum spread the points take the beam view's colours; the
    // highlighted particle 0 gets a magenta ring in both graphs.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    p.momentum[0] = 1.0;    // green at spread 0.15
    p.momentum[1] = 0.864;  // red
    p.draw(2, true, 0.15);
    f = read_frame();
    EXPECT_EQ(f.at(159, 439), (rgb{0, 255, 0}));
    EXPECT_EQ(f.at(746, 444), (rgb{255, 0, 0}));
    const rgb magenta{255, 0, 255};
    EXPECT_GT(f.count(magenta, 153, 433, 166, 446), 20);
    EXPECT_GT(f.count(magenta, 606, 460, 619, 473), 20);
    EXPECT_EQ(f.count(magenta, 740, 438, 752, 450), 0);
}

TEST_F(screens, phase_space_maxima_are_held_until_r) {
    for (double& m : phase_space_held_max) m = 0;
    particles p(2);
    p.x[0] = -0.03, p.xp[0] = 0.004, p.y[0] = 0.01, p.yp[0] = -0.002;  // left steering still counts
    p.x[1] = 0.02, p.xp[1] = -0.001, p.y[1] = -0.015, p.yp[1] = 0.001;
    p.draw(2, false, 0);
    const double first[4] = {0.03, 0.004, 0.015, 0.002};
    for (int i = 0; i < 4; i++) EXPECT_EQ(phase_space_held_max[i], first[i]) << i;

    // A smaller beam, then an empty one: the held maxima stay.
    p.x[0] = 0.001, p.xp[0] = 0.0001, p.y[0] = 0.001, p.yp[0] = 0.0001;
    p.draw(1, false, 0);
    p.draw(0, false, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(phase_space_held_max[i], first[i]) << i;

    // Holding R brings them down to this frame's maxima.
    key_state()[0x52] = 0x80;
    p.draw(1, false, 0);
    key_state()[0x52] = 0;
    const double now[4] = {0.001, 0.0001, 0.001, 0.0001};
    for (int i = 0; i < 4; i++) EXPECT_EQ(phase_space_held_max[i], now[i]) << i;
}

// ---- help page and caption ---------------------------------------------------

TEST_F(screens, help_page_texts_in_their_colours) {
    set_viewport(wide, tall);
    draw_help_page();
    frame page = read_frame();
    EXPECT_EQ(page.brightest(100, 90, 200, 98), white);                 // "Key list:"
    EXPECT_EQ(page.brightest(100, 120, 500, 128), colour_of(0x00FFFF));  // the first key line
    EXPECT_EQ(page.brightest(100, 417, 300, 425), colour_of(0x00FFFF));  // "Q/Escape: Quit", 33 lines down
    EXPECT_EQ(page.lit(0, 426, wide - 1, 499), 0);
    EXPECT_EQ(page.brightest(100, 500, 400, 508), colour_of(0x0000FF));  // "Press space to continue..."
    EXPECT_EQ(page.lit(0, 0, 99, tall - 1), 0);
    EXPECT_EQ(page.lit(0, 0, wide - 1, 89), 0);
}

TEST_F(screens, caption_and_goal_in_the_top_left_corner) {
    draw_game_caption();
    frame f = read_frame();
    EXPECT_EQ(current_line_height, 8);  // the default font again
    select_font("captionfont");
    const int h = current_line_height;
    select_default_font();
    EXPECT_EQ(f.brightest(0, 0, 300, h - 1), white);
    EXPECT_EQ(f.brightest(0, 2 * h, 300, 3 * h), colour_of(0x80C080));
    EXPECT_EQ(f.lit(0, h + 1, width - 1, 2 * h - 2), 0);  // the blank line between them
    EXPECT_EQ(f.lit(width - 250, 0, width - 1, height - 1), 0);
}

}  // namespace
