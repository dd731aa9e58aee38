// The layout on every screen shape people use, drawn with real OpenGL: for
// each size, every piece the frame can show (the caption and goal, the mode
// labels, the bend line, the readouts, the figures with the loss line, the
// Reset label, the lattice texts, the statistics, the hint, the pause notice,
// the measurement panel's figures, the recording notice, the graphs' axes and
// the ring map) is drawn alone through its view and read
// back from a buffer larger than the screen, which lies in its lower left
// corner, so that a piece running off the screen's top or right edge shows
// beyond it (the bottom and left edges are checked through the help page's
// pixel count and the line heights). Then, for every screen the program
// shows (the start, lattice mode, the phase-space panel, both, FODO with
// space charge, paused, a touch screen with its Reset label, a beam loss, the
// measurement panel with a recording under way, alone and with all the rest),
// from the pixels each piece of that screen lights: no two pieces light the
// same pixel, no text lights one inside the pipe's disc, none lies off the
// screen; and the help page is whole. The game boxes of the page that shows
// the caption, the goal and the key list itself are laid out as for that
// page: there the pipe fills the short side of a box shaped for the band of
// texts, and the phase-space graphs keep off the panel's pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/beam_state.h"
#include "app/lattice.h"
#include "app/recording.h"
#include "app/transport.h"
#include "app/views/beam_view.h"
#include "app/views/game_caption.h"
#include "app/views/help_screen.h"
#include "app/views/layout.h"
#include "app/views/measure_panel.h"
#include "app/views/pause_notice.h"
#include "app/views/phase_space.h"
#include "app/views/readouts.h"
#include "app/views/ring_view.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/scale.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr int margin = 40;
constexpr int buffer_width = 3440 + 2 * margin, buffer_height = 1920 + 2 * margin;

// Sizes: desktops as the drawable and the platform's ratio, at the scale the
// program picks for them (3840 x 2160 at 200 %, 2560 x 1440 at 150 %,
// 1920 x 1080 at 100 % and 200 %, a 1536 x 864 laptop at 125 %, 1366 x 768,
// 1280 x 720, 4:3 and 800 x 600, a portrait monitor, 2880 x 1800 at 200 %,
// 3440 x 1440); the page's game boxes on phones and tablets in CSS px at the
// page's ratio: 390 x 844 at 3 upright (390 x 520) and sideways (600 x 390),
// 360 x 740 at 4 (360 x 427, 448 x 336), 320 x 568 at 2 (320 x 255,
// 324 x 243), tablets 1180 x 820 at 2 (1032 x 774, 820 x 1011), 1024 x 768 at
// 2 (924 x 693) and a 600 x 640 window (600 x 471), all at a scale of 1.
// Where the goal and the readouts cannot both fit, the goal loses its blank
// lines, and on the smallest boxes it is left out. Only 1920 x 1080 is sure
// to keep the fixed placement, with the measurement panel and the recording
// notice as well, and 960 x 540 (where the goal runs into the pipe) sure to
// leave it; the rest follow from what they measure.
enum class goal_shown { whole, without_blank_lines, left_out };
enum class placement { fixed, compact, either };
struct screen {
    int width, height;
    placement expected = placement::either;
    goal_shown goal = goal_shown::whole;
    bool desktop = false;  // where the measurement panel and the recording notice always have room
    // Laid out as for the page that shows the caption, the goal and the key
    // list; filled: a box the page shaped for the band and a pipe that fills
    // the rest.
    bool page = false, filled = false;
};
struct desktop {
    int width, height;
    double ratio;
    placement expected = placement::either;
    goal_shown goal = goal_shown::whole;
};
constexpr desktop desktops[] = {
    {3840, 2160, 2, placement::fixed}, {2560, 1440, 1.5}, {1920, 1080, 1, placement::fixed},
    {1920, 1080, 2, placement::compact}, {1536, 864, 1.25}, {1366, 768, 1}, {1280, 720, 1}, {1024, 768, 1},
    {800, 600, 1}, {1080, 1920, 1}, {2880, 1800, 2}, {3440, 1440, 1},
};
constexpr screen boxes[] = {
    {390, 520},  {600, 390},  {360, 427, placement::compact, goal_shown::left_out},
    {448, 336, placement::compact, goal_shown::left_out},
    {320, 255, placement::compact, goal_shown::left_out},
    {324, 243, placement::compact, goal_shown::left_out},
    {1032, 774}, {820, 1011}, {924, 693}, {600, 471},
};
// The game boxes the page that shows the texts makes on phones and tablets
// (the rows of the page's own test, the goal folded): filled where the room
// holds the band and a pipe as wide as the box's short side (390 x 844 at 3
// upright and sideways, 360 x 740 at 4 both ways, tablets 1180 x 820 at 2 both
// ways, a 600 x 640 window, the narrowest: 320 x 568 at 2 and a folded
// 280 x 653 at 3, upright), else the largest pipe the room allows (568 x 320
// at 2, a 400 x 500 window).
constexpr screen page_boxes[] = {
    {390, 524, placement::compact, goal_shown::left_out, false, true, true},
    {541, 305, placement::compact, goal_shown::left_out, false, true, true},
    {352, 486, placement::compact, goal_shown::left_out, false, true, true},
    {503, 267, placement::compact, goal_shown::left_out, false, true, true},
    {900, 664, placement::compact, goal_shown::left_out, false, true, true},
    {820, 896, placement::compact, goal_shown::left_out, false, true, true},
    {600, 364, placement::compact, goal_shown::left_out, false, true, true},
    {239, 366, placement::compact, goal_shown::left_out, false, true, true},
    {236, 363, placement::compact, goal_shown::left_out, false, true, true},
    {408, 173, placement::compact, goal_shown::left_out, false, true},
    {400, 242, placement::compact, goal_shown::left_out, false, true},
};
// As the tests' names and messages show a screen.
void PrintTo(const screen& s, std::ostream* out) { *out << s.width << " x " << s.height << (s.page ? " page" : ""); }
std::vector<screen> all_screens() {
    std::vector<screen> out;
    for (const desktop& d : desktops) {
        const int k = decide_scale({d.ratio, scale_place::desktop}, d.height);
        out.push_back({d.width / k, d.height / k, d.expected, d.goal, true});
    }
    for (const screen& s : boxes) out.push_back(s);
    for (const screen& s : page_boxes) out.push_back(s);
    return out;
}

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
        const uint8_t* p = &pixels[(static_cast<size_t>(by) * static_cast<size_t>(width + margin) + static_cast<size_t>(bx)) * 3];
        return p[0] | p[1] | p[2];
    }
    bool axis(int x, int y) const;
};

bool picture::axis(int x, int y) const {
    const int bx = x, by = height - 1 - y;
    const uint8_t* p = &pixels[(static_cast<size_t>(by) * static_cast<size_t>(width + margin) + static_cast<size_t>(bx)) * 3];
    return p[0] == 128 && p[1] == 128 && p[2] == 128;
}

picture read_picture() {
    glFinish();
    picture p;
    p.width = screen_width;
    p.height = screen_height;
    p.pixels.resize(static_cast<size_t>(p.width + margin) * static_cast<size_t>(p.height + margin) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width + margin, p.height + margin, GL_RGB, GL_UNSIGNED_BYTE, p.pixels.data());
    return p;
}

struct layout_screens : ::testing::Test {
    static void SetUpTestSuite() {
        use_headless_display();
        override_display_size(buffer_width, buffer_height);
        ASSERT_EQ(open_window("test", nullptr), window_step::ready);
        load_embedded_fonts();
        read_lattice_text(reinterpret_cast<const char*>(default_lattice_text), default_lattice_text_size);
        // A recording under way, so that its notice is drawn, into a folder of its own.
        char folder[] = "/tmp/halvex-layout-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        documents_folder = folder;
        toggle_recording();
        ASSERT_TRUE(recording_on());
    }
    static void TearDownTestSuite() {
        toggle_recording();
        std::filesystem::remove_all(documents_folder);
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
    // the bend line, all readouts set, a loss, the lattice texts; the Reset
    // label on a touch screen.
    static beam_state every_text(bool touch) {
        beam_state b{};
        b.count = 1234;
        b.fodo_mode = b.space_charge_on = true;
        b.component = 44;
        b.bend_active = true;
        b.quad_strength = -12.5, b.sextupole_strength = 30, b.octupole_strength = -900, b.solenoid_strength = 1;
        b.luminosity = 5.5e33;
        b.peak_luminosity = 9.9e34;
        b.touch_screen = touch;
        b.speed = 128;
        b.distance = 123.45;
        return b;
    }
};

// The pieces, each drawn alone through its view; the graphs' axes from the
// panel of an empty beam, whose statistics are drawn black.
enum piece_drawn {
    caption_and_goal,
    mode_labels,
    bend_label,
    readouts,
    figures,
    loss,
    reset,
    lattice,
    statistics,
    hint,
    pause,
    measure,
    recording,
    axes,
    ring_map,
    pieces
};
const char* const piece_names[pieces] = {"caption and goal", "mode labels", "bend label", "readouts", "figures",
                                         "loss",             "Reset",       "lattice",    "statistics", "hint",
                                         "pause",            "measurement panel", "recording notice",
                                         "axes",             "ring map"};

void draw_piece(int piece, beam_state* b) {
    mouse_x = mouse_y = -1000;  // off the Reset label
    switch (piece) {
    case caption_and_goal: draw_game_caption(); break;
    case mode_labels: draw_mode_labels(b); break;
    case bend_label: draw_bend_label(b, true); break;
    case readouts: draw_magnet_readouts(b); break;
    case figures: draw_luminosity_texts(b); break;
    case loss: {
        beam_state l = *b;
        l.touch_screen = false;
        draw_loss_and_reset(&l, false);
        break;
    }
    case reset: {
        if (!b->touch_screen) break;
        beam_state r = *b;
        r.count = max_particles;
        select_font(":scale=2");
        draw_loss_and_reset(&r, false);
        break;
    }
    case lattice: draw_lattice_texts(b); break;
    case statistics:
        place_beam_view(true);
        draw_phase_space_panel(b->x, b->y, b->xp, b->yp, b->momentum, 0, false, view_scale, 2 * view_scale, 0);
        break;
    case hint: draw_help_hint(); break;
    case pause: draw_pause_notice(true); break;
    case measure: {
        // A beam as wide as the pipe allows: two figures before each size's point.
        std::vector<double> coordinates(4 * static_cast<size_t>(b->count));
        beam_state m = *b;
        m.x = &coordinates[0], m.y = m.x + m.count, m.xp = m.y + m.count, m.yp = m.xp + m.count;
        for (int i = 0; i < m.count; i++) {
            m.x[i] = m.y[i] = i % 2 ? 0.05 : -0.05;
            m.xp[i] = m.yp[i] = i / 2 % 2 ? 0.01 : -0.01;
        }
        draw_measure_figures(m);
        break;
    }
    case recording: draw_recording_notice(); break;
    case axes: break;  // read from the statistics' picture: grey 128
    case ring_map: draw_ring_view(0x800080, 0x800000, 0x008080, 0xFFFFFF, b->distance); break;
    }
}

// The screens the program shows and the pieces each draws (the caption, the
// goal, the readouts, the figures and the hint on all of them); measuring
// is the measurement panel on (M) and a recording under way (E).
struct shown_screen {
    const char* name;
    bool panel, touch;
    std::vector<int> extra;
    bool measuring = false;
};
const shown_screen shown_screens[] = {
    {"start", false, false, {}},
    {"lattice (I)", false, false, {bend_label, lattice, ring_map}},
    {"panel (A)", true, false, {statistics, axes}},
    {"lattice with panel (I, A)", true, false, {bend_label, lattice, ring_map, statistics, axes}},
    {"FODO with space charge (F, C)", false, false, {mode_labels}},
    {"paused", false, false, {pause}},
    {"touch with Reset", false, true, {reset}},
    {"beam loss", false, false, {loss}},
    {"measurement panel (M) and recording (E)", false, false, {measure, recording}, true},
    {"measurement panel and recording with lattice, panel, FODO, space charge and a loss, paused", true, false,
     {bend_label, lattice, ring_map, statistics, axes, mode_labels, pause, loss, measure, recording}, true},
    {"touch with Reset, measurement panel and recording", false, true, {reset, measure, recording}, true},
};

// Pixels whose centre lies inside the pipe's wall or less than a pixel
// beyond its outer edge, at the beam view's place: the wall never touches a
// text.
bool in_disc(int x, int y, bool panel) {
    place_beam_view(panel);
    const double r = aperture_radius * view_scale * 1.02 + 1;
    return std::hypot(x + 0.5 - view_centre_x, y + 0.5 - view_centre_y) < r;
}

int lit_outside(const picture& p, const screen& s) {
    int n = 0;
    for (int y = -margin; y < s.height + margin; y++)
        for (int x = -margin; x < s.width + margin; x++)
            if ((x < 0 || y < 0 || x >= s.width || y >= s.height) && p.lit(x, y)) n++;
    return n;
}

int lit_total(const picture& p, const screen& s) {
    int n = 0;
    for (int y = -margin; y < s.height + margin; y++)
        for (int x = -margin; x < s.width + margin; x++) n += p.lit(x, y) != 0;
    return n;
}

// Which pixels of the screen each piece lights, and the pixels it lights
// off the screen.
struct piece_pixels {
    std::vector<size_t> lit;  // y * width + x of each, in order
    int outside = 0, total = 0;
};

piece_pixels pixels_of(const screen& s, int piece, bool touch) {
    layout_screens::use_screen(s);
    beam_state b = layout_screens::every_text(touch);
    draw_piece(piece == axes ? statistics : piece, &b);
    const picture p = read_picture();
    piece_pixels out;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            if (!p.lit(x, y)) continue;
            const bool grey = p.axis(x, y);
            if (piece == axes ? grey : piece != statistics || !grey)
                out.lit.push_back(static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x));
        }
    out.outside = lit_outside(p, s);
    out.total = out.outside + static_cast<int>(out.lit.size());
    return out;
}

// Logical pixels between two boxes (0 where they touch or overlap).
float gap_between(const layout_box& a, const layout_box& b) {
    const float dx = std::max({a.x0 - b.x1, 0.0f, b.x0 - a.x1});
    const float dy = std::max({a.y0 - b.y1, 0.0f, b.y0 - a.y1});
    return std::sqrt(dx * dx + dy * dy);
}

// One test per screen, so that ctest runs them side by side.
struct every_screen : layout_screens, ::testing::WithParamInterface<screen> {};

TEST_P(every_screen, keeps_its_pieces_apart_off_the_pipe_and_on_the_screen) {
    const screen& s = GetParam();
    const int largest_statistics = pixels_of({3440, 1440}, statistics, false).total;
    std::vector<uint8_t> here(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    std::vector<uint8_t> text_here(here.size());
    ASSERT_GT(largest_statistics, 300);
    // Without the pieces shown at times first, then with them: the lattice
    // mode's texts, the measurement panel and the recording notice.
    for (bool measuring : {false, true})
    for (bool in_lattice : {false, true}) {
        for (bool touch : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << (touch ? " touch" : "")
                                            << (measuring ? " measuring" : "") << (in_lattice ? " lattice" : ""));
            layout_show(piece_reset, touch);
            layout_show(piece_measure, measuring);
            layout_show(piece_recording, measuring);
            layout_show(piece_lattice, in_lattice);
            layout_show(piece_bend_label, in_lattice);
            layout_for_page(s.page);
            use_screen(s);
            const screen_layout& L = current_layout();
            // A fixed row keeps its placement with the measurement panel and
            // the recording notice too: they stand beside the pipe there. A
            // compact row may be fixed while the lattice texts are off.
            if (s.expected != placement::either && !touch && (!measuring || s.expected == placement::fixed) &&
                (in_lattice || s.expected == placement::fixed)) {
                EXPECT_EQ(L.compact, s.expected == placement::compact);
            }
            // The pieces shown at times lie on the screen where they have a
            // place (their pixels below or left of it would not show), and
            // only a phone's box may leave them out.
            for (layout_piece p : {piece_measure, piece_recording}) {
                if (!measuring) continue;
                if (!has_place(p)) {
                    EXPECT_FALSE(s.desktop) << "piece " << p << " left out";
                    continue;
                }
                const layout_box& b = L.box[p];
                EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= static_cast<float>(s.width) &&
                            b.y1 <= static_cast<float>(s.height))
                    << "piece " << p << " at " << b.x0 << ", " << b.y0 << " to " << b.x1 << ", " << b.y1;
            }
            const char* goal = L.goal_text;
            if (!touch && !measuring && in_lattice) {
                if (s.goal == goal_shown::left_out) {
                    EXPECT_STREQ(goal, "");
                } else {
                    EXPECT_EQ(letters(goal), letters(game_goal_text));
                    EXPECT_EQ(blank_lines(goal), s.goal == goal_shown::whole ? blank_lines(game_goal_text) : 0);
                }
            }

            std::vector<piece_pixels> lit(pieces);
            for (int piece = 0; piece < pieces; piece++) {
                lit[static_cast<size_t>(piece)] = pixels_of(s, piece, touch);
                // The fixed placement's ring map pans across the whole window and beyond.
                if (piece == ring_map && !L.compact) continue;
                EXPECT_EQ(lit[static_cast<size_t>(piece)].outside, 0) << piece_names[piece] << " runs off the screen";
            }
            // Where the page shows the texts it says the pause notice itself.
            if (s.page) {
                EXPECT_EQ(lit[pause].total, 0) << "the pause notice drawn where the page says it";
            } else {
                EXPECT_GT(lit[pause].total, 0);
            }
            for (const shown_screen& shown : shown_screens) {
                const bool lattice_shown = std::find(shown.extra.begin(), shown.extra.end(), lattice) != shown.extra.end();
                if (shown.touch != touch || shown.measuring != measuring || lattice_shown != in_lattice) continue;
                SCOPED_TRACE(shown.name);
                std::vector<int> on = {caption_and_goal, readouts, figures, hint};
                on.insert(on.end(), shown.extra.begin(), shown.extra.end());
                // How many pieces light each pixel, and how many texts; each
                // pixel judged once, where it is first met.
                // The fixed placement's ring map is drawn over whatever it passes.
                std::erase_if(on, [&](int piece) { return piece == ring_map && !L.compact; });
                for (int piece : on)
                    for (size_t i : lit[static_cast<size_t>(piece)].lit) {
                        here[i]++;
                        if (piece != axes) text_here[i]++;
                    }
                int overlaps = 0, in_pipe = 0;
                for (int piece : on)
                    for (size_t i : lit[static_cast<size_t>(piece)].lit) {
                        if (!here[i]) continue;
                        const int x = static_cast<int>(i % static_cast<size_t>(s.width));
                        const int y = static_cast<int>(i / static_cast<size_t>(s.width));
                        if (here[i] > 1 && overlaps++ == 0)
                            ADD_FAILURE() << "two pieces over each other at " << x << ", " << y;
                        if (text_here[i] > 0 && in_disc(x, y, shown.panel) && in_pipe++ == 0)
                            ADD_FAILURE() << "a text inside the pipe's disc at " << x << ", " << y;
                        here[i] = text_here[i] = 0;
                    }
                EXPECT_EQ(overlaps, 0);
                EXPECT_EQ(in_pipe, 0);
            }

            // The hint and the statistics whole: as many lit pixels as where
            // nothing can cut them (the hint at (100, 100), the statistics on
            // the largest screen).
            use_screen(s);
            draw_text_at(100, 100, "Press F1 for help", 0x808080);
            EXPECT_EQ(lit[hint].total, lit_total(read_picture(), s));
            EXPECT_EQ(lit[statistics].total, largest_statistics);

            // The beam view keeps a useful size: at least a fifth of the short side across.
            place_beam_view(false);
            EXPECT_GE(2 * aperture_radius * view_scale, std::min(s.width, s.height) / 5.0);
            // On a box the page shaped for the band the pipe's wall fills the
            // short side but for its margins (2 % of it each side; the
            // measurement panel, placed first, may take some of it, and the
            // lattice texts make the page shape another box); with the
            // phase-space panel the graphs lie off the pipe, as the texts do.
            if (s.filled && !measuring && !in_lattice) {
                EXPECT_GE(2 * L.beam_radius, 0.95 * std::min(s.width, s.height));
            }
            if (s.page) {
                for (const layout_box& g : L.graph) {
                    const double x = L.panel_beam_x, y = L.panel_beam_y;
                    const double dx = std::max({g.x0 - x, 0.0, x - g.x1});
                    const double dy = std::max({g.y0 - y, 0.0, y - g.y1});
                    EXPECT_GE(std::hypot(dx, dy), L.panel_beam_radius) << "a graph over the pipe";
                }
            }

            // The figures of the closing note: the placement, the smallest gap
            // between two text boxes and between a text box and the rim.
            if (!touch) {
                // The goal's box is its lines', each as wide as it is.
                std::vector<layout_box> texts;
                size_t statistics_box = 0;
                for (int p = 0; p < piece_count; p++) {
                    if (p == piece_statistics) statistics_box = texts.size();
                    // The page draws the caption itself where it shows the texts.
                    if (has_place(static_cast<layout_piece>(p)) && p != piece_goal &&
                        !(p == piece_caption && L.page_texts))
                        texts.push_back(L.box[p]);
                }
                const text_font caption = find_text_font(caption_font);
                float y = L.at[piece_goal].y;
                size_t goal_lines = 0;
                for (const char* line = L.goal_text; *L.goal_text; y += static_cast<float>(caption.line_height + 1)) {
                    const char* end = std::strchr(line, '\n');
                    const std::string one(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
                    const float w = measure_text(caption, {one.c_str(), one.size() + 1});
                    if (w > 0) texts.push_back({0, y, w, y + static_cast<float>(caption.line_height)});
                    if (w > 0) goal_lines++;
                    if (!end) break;
                    line = end + 1;
                }
                float text_gap = 1e9f, rim_gap = 1e9f;
                for (size_t i = 0; i < texts.size(); i++) {
                    // Lines of the goal are apart by its own line step, not by the layout.
                    const size_t goal_from = texts.size() - goal_lines;
                    for (size_t j = i + 1; j < texts.size(); j++)
                        if (i < goal_from) text_gap = std::min(text_gap, gap_between(texts[i], texts[j]));
                    for (bool panel : {false, true}) {
                        if (i == statistics_box && !panel) continue;  // drawn only with the panel
                        place_beam_view(panel);
                        const double r = aperture_radius * view_scale * 1.02;
                        const layout_box& b = texts[i];
                        const double dx = std::max({b.x0 - static_cast<float>(view_centre_x), 0.0f, static_cast<float>(view_centre_x) - b.x1});
                        const double dy = std::max({b.y0 - static_cast<float>(view_centre_y), 0.0f, static_cast<float>(view_centre_y) - b.y1});
                        rim_gap = std::min(rim_gap, static_cast<float>(std::sqrt(dx * dx + dy * dy) - r));
                    }
                }
                std::printf("layout %4d x %4d%s: %s%s%s%s, smallest gap between texts %.1f, text to rim %.1f\n", s.width,
                            s.height, measuring ? " M, E" : "", L.compact ? "compact" : "fixed",
                            measuring && !has_place(piece_measure) ? ", no panel" : "",
                            measuring && !has_place(piece_recording) ? ", no notice" : "",
                            measuring && !*L.goal_text ? ", no goal" : "", static_cast<double>(text_gap),
                            static_cast<double>(rim_gap));
            }
        }
    }
    layout_show(piece_reset, false);
    layout_show(piece_measure, false);
    layout_show(piece_recording, false);
    layout_for_page(false);
}
// Named by place in the list (two desktops make the same logical screen) and size.
INSTANTIATE_TEST_SUITE_P(all, every_screen, ::testing::ValuesIn(all_screens()),
                         [](const ::testing::TestParamInfo<screen>& p) {
                             return std::to_string(p.index) + "_" + std::to_string(p.param.width) + "x" +
                                    std::to_string(p.param.height) + (p.param.page ? "_page" : "");
                         });

TEST_F(layout_screens, help_page_is_whole_on_every_screen) {
    // The page drawn on the largest screen, with the fixed placement, lights
    // some number of pixels; wrapped and split into columns it lights the same
    // number when no glyph is lost off the screen or drawn over another.
    const screen reference{3440, 1440};
    use_screen(reference);
    draw_help_page();
    const int whole = lit_total(read_picture(), reference);
    ASSERT_GT(whole, 3000);
    for (const screen& s : all_screens()) {
        // The page that shows the texts opens its own key list for F1.
        if (s.page) continue;
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        use_screen(s);
        draw_help_page();
        picture p = read_picture();
        EXPECT_EQ(lit_outside(p, s), 0);
        EXPECT_EQ(lit_total(p, s), whole);
        if (current_layout().help.column[0].x == 100) {
            // The fixed page starts at x = 100: nothing lies left of it.
            for (int y = 0; y < s.height; y++)
                for (int x = 0; x < 100; x++) ASSERT_EQ(p.lit(x, y), 0) << x << ", " << y;
        }
    }
}

// The scale bar and its label lie inside the pipe (clear of its wall) with
// and without the phase-space panel, measuring measurement panel or not, on
// every screen; the bar spans its 10 mm wherever the pipe has room for it.
TEST_F(layout_screens, scale_bar_stays_inside_the_pipe_on_every_screen) {
    layout_show(piece_measure, true);
    for (const screen& s : all_screens())
        for (bool panel : {false, true}) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << (panel ? " with the panel" : ""));
            use_screen(s);
            place_beam_view(panel);
            draw_scale_bar();
            const picture p = read_picture();
            const double rim = aperture_radius * view_scale;
            int outside = 0, left = s.width, right = -1;
            for (int y = -margin; y < s.height + margin; y++)
                for (int x = -margin; x < s.width + margin; x++) {
                    if (!p.lit(x, y)) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    if (std::hypot(x + 0.5 - view_centre_x, y + 0.5 - view_centre_y) >= rim && outside++ == 0)
                        ADD_FAILURE() << "the scale bar reaches the rim at " << x << ", " << y;
                }
            EXPECT_EQ(outside, 0);
            // A pipe of a few pixels (a phone's smallest box with every piece on) holds no bar.
            if (rim >= 8) {
                EXPECT_GE(right - left + 1, std::floor(0.01 * view_scale));
            }
        }
    layout_show(piece_measure, false);
}

// A screen's texts and beam view do not depend on the screen before it: the
// same size reached from one of another width and from one of the same width
// and another height (the controls toggled on an upright phone, a window
// dragged taller) gives the same picture.
TEST_F(layout_screens, a_height_change_alone_lays_the_screen_out_again) {
    struct drawn {
        picture texts;
        int centre_x, centre_y;
        double scale;
    };
    // Every text; the ring map's camera follows the beam from frame to frame,
    // so its picture depends on the frames before by design.
    auto draw = [](const screen& s) {
        use_screen(s);
        beam_state b = every_text(false);
        for (int p = 0; p < pieces; p++)
            if (p != ring_map) draw_piece(p, &b);
        place_beam_view(false);
        return drawn{read_picture(), view_centre_x, view_centre_y, view_scale};
    };
    const screen other_width{1024, 768}, upright{390, 520}, taller{390, 844};
    draw(other_width);
    const drawn fresh = draw(taller);
    draw(other_width);
    draw(upright);
    const drawn after_height_change = draw(taller);
    EXPECT_EQ(after_height_change.centre_x, fresh.centre_x);
    EXPECT_EQ(after_height_change.centre_y, fresh.centre_y);
    EXPECT_EQ(after_height_change.scale, fresh.scale);
    EXPECT_TRUE(after_height_change.texts.pixels == fresh.texts.pixels) << "the texts are not where they go";
}

}  // namespace
