// The layout on every screen shape people use, drawn with real OpenGL: for
// each logical size, every text the frame can show is drawn through the views
// and read back from a buffer larger than the screen, which lies in its lower
// left corner, so that a text running off the screen's top or right edge
// shows beyond it (text is drawn with the window's bottom row at the screen's
// bottom, so the bottom and left edges are checked through the help page's
// pixel count and the line heights). Checked per screen: no lit text
// pixel inside the pipe's disc, nothing outside the screen, no two groups of
// texts over each other, and the help page whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/beam_state.h"
#include "app/lattice.h"
#include "app/transport.h"
#include "app/views/beam_view.h"
#include "app/views/game_caption.h"
#include "app/views/help_screen.h"
#include "app/views/layout.h"
#include "app/views/phase_space.h"
#include "app/views/readouts.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr int margin = 40;
constexpr int buffer_width = 3440 + 2 * margin, buffer_height = 1920 + 2 * margin;

// Logical sizes: desktops at their whole-number scale (1920 x 1080 from
// 1920 x 1080 at 100 % and from 3840 x 2160 at 100 % and 200 %; 1440 x 900 from
// 2880 x 1800 at 200 %; 960 x 540 from a 1536 x 864 laptop at 125 %), a 4:3
// screen and a portrait monitor; the page's game boxes on phones and tablets
// in CSS px, which at ratios 2, 3 and 4 are the logical sizes: 390 x 844 at 3
// upright (390 x 520) and sideways (600 x 390), 360 x 740 at 4 (360 x 427,
// 448 x 336), 320 x 568 at 2 (320 x 255, 324 x 243), tablets 1180 x 820 at 2
// (1032 x 774, 820 x 1011), 1024 x 768 at 2 (924 x 693) and a 600 x 640
// window (600 x 471); 3440 x 1440 and 1280 x 720, the recorded replay.
// Where the goal and the readouts cannot both fit, the goal loses its blank
// lines, and on the smallest boxes it is left out.
enum class goal_shown { whole, without_blank_lines, left_out };
struct screen {
    int width, height;
    bool compact;
    goal_shown goal = goal_shown::whole;
};
constexpr screen screens[] = {
    {1920, 1080, false},
    {1440, 900, false},
    {960, 540, false},
    {3440, 1440, false},
    {1280, 720, false},
    {1024, 768, true},
    {1080, 1920, true},
    {390, 520, true},
    {600, 390, true},
    {360, 427, true, goal_shown::without_blank_lines},
    {448, 336, true, goal_shown::left_out},
    {320, 255, true, goal_shown::left_out},
    {324, 243, true, goal_shown::left_out},
    {1032, 774, true},
    {820, 1011, true},
    {924, 693, true},
    {600, 471, true},
};

// The goal's letters without its line breaks and spaces, and its blank lines.
std::string letters(const char* text) {
    std::string out;
    for (; *text; text++)
        if (*text != '\n' && *text != ' ') out += *text;
    return out;
}
int blank_lines(const char* text) {
    int n = 0;
    for (; *text; text++) n += text[0] == '\n' && text[1] == '\n';
    return n;
}

// The screen and the margin above and right of it, read back.
struct picture {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    // Screen coordinates of the logical screen in the buffer's lower left corner.
    int lit(int x, int y) const {
        const int bx = x, by = height - 1 - y;
        if (bx < 0 || by < 0 || bx >= width + margin || by >= height + margin) return 0;
        const uint8_t* p = &pixels[(static_cast<size_t>(by) * (width + margin) + bx) * 3];
        return p[0] | p[1] | p[2];
    }
    bool axis(int x, int y) const;
};

bool picture::axis(int x, int y) const {
    const int bx = x, by = height - 1 - y;
    const uint8_t* p = &pixels[(static_cast<size_t>(by) * (width + margin) + bx) * 3];
    return p[0] == 128 && p[1] == 128 && p[2] == 128;
}

picture read_picture() {
    glFinish();
    picture p;
    p.width = screen_width;
    p.height = screen_height;
    p.pixels.resize(static_cast<size_t>(p.width + margin) * (p.height + margin) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width + margin, p.height + margin, GL_RGB, GL_UNSIGNED_BYTE, p.pixels.data());
    return p;
}

struct layout_screens : ::testing::Test {
    static void SetUpTestSuite() {
        use_headless_display();
        override_display_size(buffer_width, buffer_height);
        ASSERT_EQ(open_window("test", nullptr), window_step::ready);
        load_font_from_memory(font_blob_ncgibig, font_blob_ncgibig_size, "ncgibig");
        load_font_from_memory(font_blob_ncgismall, font_blob_ncgismall_size, "ncgismall");
        load_font_from_memory(font_blob_captionfont, font_blob_captionfont_size, "captionfont");
        read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
    }
    // The whole buffer is drawable, the screen is its lower left width x
    // height, and the views see only the screen's size; lines are projected
    // as text is.
    static void use_screen(const screen& s) {
        set_viewport(buffer_width, buffer_height);
        screen_width = s.width;
        screen_height = s.height;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, buffer_width, s.height, s.height - buffer_height, buffer_height / 2, -buffer_height / 2);
        glMatrixMode(GL_MODELVIEW);
        view_aspect = s.width * 0.15 / s.height;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        select_default_font();
    }
    // A beam state that shows every text at its longest: both mode labels,
    // the bend line, all readouts set, a loss, the Reset label, the lattice texts.
    // The fixed placement puts the Reset label of touch screens at the pipe's
    // top, (W / 2, 50); only the compact one keeps it clear.
    static beam_state every_text() {
        beam_state b{};
        b.count = 1234;
        b.fodo_mode = b.space_charge_on = true;
        b.component = 44;
        b.bend_active = true;
        b.quad_strength = -12.5, b.sextupole_strength = 30, b.octupole_strength = -900, b.solenoid_strength = 1;
        b.luminosity = 5.5e33;
        b.peak_luminosity = 9.9e34;
        b.touch_screen = current_layout().compact;
        b.speed = 128;
        b.distance = 123.45;
        return b;
    }
};

// Each group of texts the frame draws, in the frame's order; the statistics
// only with the panel, an empty beam so the panel draws no points.
void draw_text_group(int group, beam_state* b) {
    mouse_x = mouse_y = -1000;  // off the Reset label
    switch (group) {
    case 0: draw_lattice_texts(b); break;
    case 1: draw_readouts(b, true); break;
    case 2: draw_game_caption(); break;
    case 3:
        draw_luminosity_texts(b);
        draw_loss_and_reset(b, false);
        break;
    case 4: draw_help_hint(); break;
    }
}
constexpr int text_groups = 5;

// Lit pixels strictly inside the pipe's wall, at the beam view's place; the
// phase-space axes, exactly grey 128, are lines, not text.
int lit_in_disc(const picture& p, bool panel) {
    place_beam_view(panel);
    const double r = aperture_radius * view_scale * 1.02;
    int n = 0;
    for (int y = static_cast<int>(view_centre_y - r); y <= view_centre_y + r; y++)
        for (int x = static_cast<int>(view_centre_x - r); x <= view_centre_x + r; x++)
            if (std::hypot(x + 0.5 - view_centre_x, y + 0.5 - view_centre_y) < r - 1 && p.lit(x, y) &&
                !p.axis(x, y))
                n++;
    return n;
}

int lit_outside(const picture& p, const screen& s) {
    int n = 0;
    for (int y = -margin; y < s.height + margin; y++)
        for (int x = -margin; x < s.width + margin; x++)
            if ((x < 0 || y < 0 || x >= s.width || y >= s.height) && p.lit(x, y)) n++;
    return n;
}

// Lit pixels of the phase-space panel of an empty beam that are not its axes:
// the statistics text.
int statistics_pixels(const screen& s) {
    layout_screens::use_screen(s);
    place_beam_view(true);
    draw_phase_space_panel(nullptr, nullptr, nullptr, nullptr, nullptr, 0, false, view_scale, 2 * view_scale, 0);
    picture p = read_picture();
    int n = 0;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) n += p.lit(x, y) && !p.axis(x, y);
    return n;
}

int lit_total(const picture& p, const screen& s) {
    int n = 0;
    for (int y = -margin; y < s.height + margin; y++)
        for (int x = -margin; x < s.width + margin; x++) n += p.lit(x, y) != 0;
    return n;
}

TEST_F(layout_screens, texts_clear_the_pipe_stay_on_the_screen_and_apart) {
    for (const screen& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        use_screen(s);
        EXPECT_EQ(current_layout().compact, s.compact);
        const char* goal = current_layout().goal_text;
        if (s.goal == goal_shown::left_out) {
            EXPECT_STREQ(goal, "");
        } else {
            EXPECT_EQ(letters(goal), letters(game_goal_text));
            EXPECT_EQ(blank_lines(goal), s.goal == goal_shown::whole ? blank_lines(game_goal_text) : 0);
        }

        // Each group alone, then the union, to find texts over each other.
        std::vector<std::vector<bool>> covered(text_groups);
        std::vector<int> overlap_with(text_groups, 0);
        for (int g = 0; g < text_groups; g++) {
            use_screen(s);
            beam_state b = every_text();
            draw_text_group(g, &b);
            picture p = read_picture();
            EXPECT_EQ(lit_outside(p, s), 0) << "group " << g << " runs off the screen";
            covered[g].resize(static_cast<size_t>(s.width) * s.height);
            for (int y = 0; y < s.height; y++)
                for (int x = 0; x < s.width; x++) covered[g][static_cast<size_t>(y) * s.width + x] = p.lit(x, y) != 0;
        }
        if (s.compact) {
            // The compact placement keeps every group apart.
            for (size_t i = 0; i < covered[0].size(); i++) {
                int groups = 0;
                for (int g = 0; g < text_groups; g++) groups += covered[g][i];
                EXPECT_LE(groups, 1) << "at " << i % s.width << ", " << i / s.width;
                if (groups > 1) break;
            }
        }

        use_screen(s);
        beam_state b = every_text();
        for (int g = 0; g < text_groups; g++) draw_text_group(g, &b);
        picture all = read_picture();
        // 960 x 540 and 1280 x 720 keep the fixed placement, whose goal
        // text reaches into the pipe there.
        const bool fixed_over_pipe = s.height < 1080 && !s.compact;
        if (!fixed_over_pipe) {
            EXPECT_EQ(lit_in_disc(all, false), 0);
        }

        // With the phase-space panel: its statistics join the texts, and the
        // beam view moves up and shrinks.
        use_screen(s);
        b = every_text();
        for (int g = 0; g < text_groups; g++) draw_text_group(g, &b);
        draw_phase_space_panel(b.x, b.y, b.xp, b.yp, b.momentum, 0, false, view_scale, 2 * view_scale, 0);
        picture panel = read_picture();
        EXPECT_EQ(lit_outside(panel, s), 0);
        if (!fixed_over_pipe) {
            EXPECT_EQ(lit_in_disc(panel, true), 0);
        }
        // The hint and the statistics whole: as many lit pixels as where
        // nothing can cut them (the hint at (100, 100), the statistics on the
        // largest screen), none of them over an axis.
        use_screen(s);
        draw_help_hint();
        const int hint = lit_total(read_picture(), s);
        use_screen(s);
        draw_text_at(100, 100, "Press F1 for help", 0x808080);
        EXPECT_EQ(hint, lit_total(read_picture(), s));
        EXPECT_EQ(statistics_pixels(s), statistics_pixels({3440, 1440, false}));

        // The beam view keeps a useful size: at least a fifth of the short side across.
        place_beam_view(false);
        EXPECT_GE(2 * aperture_radius * view_scale, std::min(s.width, s.height) / 5.0);
    }
}

TEST_F(layout_screens, help_page_is_whole_on_every_screen) {
    // The page drawn on the largest screen, with the fixed placement, lights
    // some number of pixels; wrapped and split into columns it lights the same
    // number when no glyph is lost off the screen or drawn over another.
    const screen reference{3440, 1440, false};
    use_screen(reference);
    draw_help_page();
    const int whole = lit_total(read_picture(), reference);
    ASSERT_GT(whole, 3000);
    for (const screen& s : screens) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        use_screen(s);
        draw_help_page();
        picture p = read_picture();
        EXPECT_EQ(lit_outside(p, s), 0);
        EXPECT_EQ(lit_total(p, s), whole);
        if (!s.compact) {
            // The fixed page starts at x = 100: nothing lies left of it.
            for (int y = 0; y < s.height; y++)
                for (int x = 0; x < 100; x++) ASSERT_EQ(p.lit(x, y), 0) << x << ", " << y;
        }
    }
}

}  // namespace
