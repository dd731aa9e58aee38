// Magnet indicators and readouts: the pole symbols of applied magnets, the
// lattice-mode texts, the scraper line, mode labels and magnet readouts, the
// luminosity and peak texts and bar, the beam-loss line, the touch-screen Reset
// label with its hit test, and the help hint.
#include "readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "app/collisions.h"
#include "app/lattice.h"
#include "app/transport.h"
#include "app/views/beam_view.h"
#include "app/views/layout.h"
#include "app/views/lines.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/window.h"

// One buffer serves every formatted line of these views, drawn as soon as it is written.
static char text_buffer[readout_text_size];

// The fonts these views draw in: the figures, loss and Reset in the big font
// at twice its size, the lattice texts in the small one.
static const char figure_font[] = ":scale=2";
static const char lattice_font[] = "ncgismall";
static const char label_font[] = "ncgibig";

// The magnet readouts' lines, and the values that give each its widest line.
static void format_readout(int line, double value) {
    // The line numbers 0 to 3 also index widest_readout, readout_rows and the values in
    // draw_magnet_readouts, so a line that is added or moved has to change in all of them.
    switch (line) {
    case 0: std::snprintf(text_buffer, readout_text_size, "Quadrupole: %.2f", value); break;
    case 1: std::snprintf(text_buffer, readout_text_size, "Sextupole: %.2f", value); break;
    case 2: std::snprintf(text_buffer, readout_text_size, "Octupole: %.2f", value); break;
    default: std::snprintf(text_buffer, readout_text_size, "Solenoid: %.2f", value); break;
    }
}
static constexpr double widest_readout[4] = {-99.99, -99.99, -900, -1};
static const char fodo_label[] = "FODO cell", space_charge_label[] = "Space-Charge";

// ---- formatting ------------------------------------------------------------

void format_figure_text(char* out, const char* label, double value) {
    decimal_figure f = decimal_split(value);
    std::snprintf(out, readout_text_size, "%s: %.1lf x 10^{%d}", label, f.mantissa, f.exponent);
}

void format_loss_text(char* out, int count) {
    std::snprintf(out, readout_text_size, "BEAM LOSS: %.2f%%", beam_loss_percent(count));
}

void format_speed_text(char* out, double speed) {
    std::snprintf(out, readout_text_size, "Simulation speed %.2f m/s", speed);
}

void format_component_text(char* out, int component) {
    char name[lattice_name_size] = "";
    if (component >= 0 && component < lattice_count) {
        // The copy stops one byte short of lattice_name_size and name starts out all zero, so a
        // table name that fills its whole entry still ends in a zero byte.
        for (int i = 0; i < lattice_name_size - 1 && lattice_name[component][i]; i++) {
            unsigned char c = static_cast<unsigned char>(lattice_name[component][i]);
            name[i] = c == 2 || c == 5 ? '?' : static_cast<char>(c);
        }
    }
    std::snprintf(out, readout_text_size, "Component #%d %s", component, name);
}

// The colour gets lighter as the power rises: 30 or less gives the darkest yellow, 33 gives
// 0xFFFF80, and 34 or more is white.
int luminosity_colour(int exponent) {
    if (exponent <= 30) return 0x808000;
    if (exponent == 31) return 0xC0C000;
    if (exponent == 32) return 0xFFF000;
    if (exponent == 33) return 0xFFFF80;
    return 0xFFFFFF;
}

// The band is half open and three lines tall: one above the label, the label's own and one below.
// With top 100 and line_height 20, y from 80 to 139 hits; with left 50 and label_width 60, x from
// 30 to 129 hits.
bool reset_button_hit(int x, int y, int left, int top, float label_width, int line_height) {
    int margin = reset_margin_lines * line_height;
    bool in_band = y >= top - line_height && y < top + 2 * line_height;
    return in_band && x >= left - margin &&
           static_cast<float>(x) < static_cast<float>(left) + label_width + static_cast<float>(margin);
}

// ---- drawing ---------------------------------------------------------------

constexpr double pi = std::numbers::pi;

// Angles are in radians. In the table below half_width is a third of spacing, which leaves a gap
// of a third of the spacing between neighbouring faces.
struct pole_family {
    float spacing;     // angle between pole centres
    float half_width;  // half the angle a pole face covers
};

// Indexed by poles / 2 - 1: dipole, quadrupole, sextupole, octupole. Every
// family's poles cover two thirds of the circle.
static constexpr pole_family pole_families[4] = {
    {static_cast<float>(pi), static_cast<float>(pi / 3)},
    {static_cast<float>(pi / 2), static_cast<float>(pi / 6)},
    {static_cast<float>(pi / 3), static_cast<float>(pi / 9)},
    {static_cast<float>(pi / 4), static_cast<float>(pi / 12)},
};

// A band of the circle from radius inner to outer over the pole's 21 sample angles.
static void draw_pole_band(float cx, float cy, const float* angles, float inner, float outer) {
    // Each step puts an inner and an outer point on the same ray, so the 21 pairs join into 20
    // quads. The colour is the one the caller set last.
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < 21; k++) {
        double a = angles[k];
        double c = std::cos(a), s = std::sin(a);
        glVertex2f(static_cast<float>(cx + inner * c), static_cast<float>(cy + inner * s));
        glVertex2f(static_cast<float>(cx + outer * c), static_cast<float>(cy + outer * s));
    }
    glEnd();
}

// Pole counts other than 2, 4, 6 and 8 draw nothing, which also keeps the table index within 0 to
// 3. Poles alternate round the circle: a positive strength makes pole 0 north, a zero or negative
// one makes it south.
void draw_pole_symbols(double strength, int poles) {
    if (poles < 2 || poles > 8 || poles % 2 != 0) return;
    const pole_family& family = pole_families[poles / 2 - 1];
    select_font("captionfont");

    // R is the aperture's radius in pixels. The coloured face runs from 1.03 R to 1.06 R and the
    // grey body from there to 3 R; the letter's radius, 1.1 * 1.03 = 1.133 R, falls inside the
    // body.
    float R = static_cast<float>(static_cast<float>(view_scale) * aperture_radius);
    float r1 = static_cast<float>(1.03 * R);
    float r2 = static_cast<float>(1.06 * R);
    float r3 = static_cast<float>(3 * R);
    double label_radius = 1.1 * r1;
    float cx = static_cast<float>(view_centre_x);
    float cy = static_cast<float>(view_centre_y);
    bool positive = static_cast<float>(strength) > 0;
    // This is whole-number division: a line height of 15 gives 7. It is read after captionfont is
    // selected because the letters are drawn in that font.
    float half_height = static_cast<float>(current_line_height / 2);

    for (int i = poles - 1; i >= 0; i--) {
        // The added half sets pole 0 half a spacing away from the x axis: a quadrupole's centres
        // lie at 45, 135, 225 and 315 degrees.
        double theta = (i + 0.5) * family.spacing;
        bool north = (i % 2 == 1) != positive;
        float angles[21];
        // k / 10 runs from -1 to 1 across the face, so a quadrupole pole centred at 45 degrees,
        // with a half width of 30, is sampled from 15 to 75 degrees in steps of 3.
        for (int k = -10; k <= 10; k++)
            angles[k + 10] = static_cast<float>(theta + static_cast<float>(static_cast<float>(k) * family.half_width) * 0.1);

        if (north)
            glColor3f(1.0f, 0.2f, 0.2f);
        else
            glColor3f(0.2f, 0.6f, 1.0f);
        draw_pole_band(cx, cy, angles, r1, r2);
        glColor3f(0.2f, 0.2f, 0.2f);
        draw_pole_band(cx, cy, angles, r2, r3);

        // The same half line height comes off x and y, which roughly centres the letter on its
        // point without measuring its width.
        draw_text_at(static_cast<float>(cx + label_radius * std::cos(theta) - half_height),
                     static_cast<float>(cy + label_radius * std::sin(theta) - half_height), north ? "N" : "S",
                     0xFFFFFF);
    }
    select_default_font();
}

// The four lines share text_buffer, so each is drawn before the next is formatted. The small font
// is selected before the batch opens, and the default font comes back after it closes.
void draw_lattice_texts(const beam_state* beam) {
    const text_place at = current_layout().at[piece_lattice];
    select_font(lattice_font);
    begin_text();
    format_component_text(text_buffer, beam->component);
    draw_text(at.x, at.y + lattice_rows[0], text_buffer, 0xFFFFFF);
    format_speed_text(text_buffer, beam->speed);
    draw_text(at.x, at.y + lattice_rows[1], text_buffer, 0xFFFFFF);
    std::snprintf(text_buffer, readout_text_size, "Distance around ring %.2f m", distance_around_ring(beam->distance));
    draw_text(at.x, at.y + lattice_rows[2], text_buffer, 0xFFFFFF);
    std::snprintf(text_buffer, readout_text_size, "Superperiod %d / %d", superperiod_number(beam->distance),
                  superperiod_count);
    draw_text(at.x, at.y + lattice_rows[3], text_buffer, 0xFFFFFF);
    end_text();
    select_default_font();
}

void draw_scraper(const beam_state* beam) {
    double p = beam->scraper_position;
    int x = static_cast<int>(view_scale * p + view_centre_x);
    // The chord's half-length where the scraper's edge crosses the aperture.
    double chord2 = aperture_radius * aperture_radius - p * p;
    // With a radius of 5 and a position of 3 the half-length is 4, times view_scale. A position
    // outside the aperture makes chord2 negative; using 0 instead avoids the root of a negative
    // number and shrinks the line to no length.
    int h = static_cast<int>(std::sqrt(chord2 > 0 ? chord2 : 0) * view_scale);
    draw_coloured_line(x, view_centre_y - h, x, view_centre_y + h, 0x800000);
}

// A text of the right-hand column starts where the layout puts its piece; a
// text too wide to end inside the screen from there ends at the right edge
// instead.
static float right_column_x(layout_piece piece, rich_text text) {
    const float x = current_layout().at[piece].x;
    // The width is taken in the current font, so callers select the drawing font first. On a
    // screen 800 wide, a piece at 700 with a text 150 wide starts at 650; a text wider than the
    // screen starts at 0.
    return std::min(x, std::max(0.0f, static_cast<float>(screen_width) - measure_text(text)));
}

// The test is on the value, not on its printed form: 0.001 reads 0.00 but is still bright.
static int readout_colour(double value) { return value != 0 ? 0x00FF00 : 0x008000; }

void draw_mode_labels(const beam_state* beam) {
    const text_place mode = current_layout().at[piece_mode_labels];
    // Both on: stacked, FODO cell above.
    if (beam->fodo_mode) draw_text_at(mode.x, mode.y, fodo_label, 0x00FFFF);
    // With FODO mode off this label takes the first row, so a single label leaves no gap above it.
    if (beam->space_charge_on)
        draw_text_at(mode.x, mode.y + (beam->fodo_mode ? mode_label_step : 0), space_charge_label, 0x00FFFF);
}

void draw_bend_label(const beam_state* beam, bool next_lattice_mode) {
    const text_place bend = current_layout().at[piece_bend_label];
    // The range check guards the index into lattice_radius; a component outside the table draws no
    // line.
    if (beam->component >= 0 && beam->component < lattice_count && next_lattice_mode) {
        std::snprintf(text_buffer, readout_text_size, "Bend Radius: %.2f", lattice_radius[beam->component]);
        draw_text_at(bend.x, bend.y, text_buffer, beam->bend_active ? 0x00FF00 : 0x008000);
    }
}

// No font is selected here: measuring and drawing both use the current one. readouts_extent
// reserves room for label_font, so that is the font to have selected on entry.
void draw_magnet_readouts(const beam_state* beam) {
    const screen_layout& layout = current_layout();

    const float top = layout.at[piece_readouts].y;
    const double values[4] = {beam->quad_strength, beam->sextupole_strength, beam->octupole_strength,
                              beam->solenoid_strength};
    for (int i = 0; i < 4; i++) {
        // The line is formatted first because right_column_x measures the same buffer that is then
        // drawn. Each line gets its own start, so a wide one shifts left without moving the
        // others.
        format_readout(i, values[i]);
        draw_text_at(right_column_x(piece_readouts, text_buffer), top + readout_rows[i], text_buffer, readout_colour(values[i]));
    }
}

void draw_readouts(const beam_state* beam, bool next_lattice_mode) {
    draw_mode_labels(beam);
    draw_bend_label(beam, next_lattice_mode);
    draw_magnet_readouts(beam);
}

// Formats a figure line and raises its power of ten with the script markup.
static void compile_figure_text(const char* label, double value) {
    format_figure_text(text_buffer, label, value);
    // Both converters rewrite text_buffer in place, so the order matters: the finished line first,
    // then the names, then the ^{...} group that becomes the raised exponent.
    convert_greek_names(text_buffer, readout_text_size);
    compile_scripts(text_buffer, readout_text_size, -1, 0, 256);
}

// Returns with figure_font still selected, which on_reset_button needs; draw_loss_and_reset brings
// the default font back.
void draw_luminosity_texts(const beam_state* beam) {
    const float top = current_layout().at[piece_figures].y;
    select_font(figure_font);
    compile_figure_text("Luminosity", beam->luminosity);
    draw_text_at(right_column_x(piece_figures, text_buffer), top, text_buffer,
                 luminosity_colour(decimal_split(beam->luminosity).exponent));
    compile_figure_text("Peak", beam->peak_luminosity);
    // The rows start 0, 1.5 and 3 line heights below the piece's top, the third being the loss
    // line in draw_loss_and_reset.
    draw_text_at(right_column_x(piece_figures, text_buffer), static_cast<float>(1.5 * current_line_height + top), text_buffer,
                 0x0000FF);
}

// Label width and line height come from the current font, so call this before draw_loss_and_reset
// restores the default one. The position is cut to whole pixels just as it is for drawing, so the
// hit area matches the label.
bool on_reset_button(int x, int y) {
    const screen_layout& layout = current_layout();
    return reset_button_hit(x, y, static_cast<int>(layout.at[piece_reset].x), static_cast<int>(layout.at[piece_reset].y),
                            measure_text("Reset"), current_line_height);
}

void draw_loss_and_reset(const beam_state* beam, bool reset_pressed) {
    const screen_layout& layout = current_layout();
    select_font(figure_font);
    // A full beam shows no loss line at all, rather than one reading zero.
    if (beam->count != max_particles) {
        format_loss_text(text_buffer, beam->count);
        draw_text_at(right_column_x(piece_figures, text_buffer),
                     static_cast<float>(3 * current_line_height) + layout.at[piece_figures].y, text_buffer, 0xFF0000);
    }
    if (beam->touch_screen) {
        const int left = static_cast<int>(layout.at[piece_reset].x), top = static_cast<int>(layout.at[piece_reset].y);
        draw_text_at(static_cast<float>(left), static_cast<float>(top), "Reset",
                     reset_pressed || beam->count == 0 ? 0xFFFFFF : 0x800000);
    }
    select_default_font();
}

void draw_luminosity_bar(const beam_state* beam) {
    const double W = screen_width, H = screen_height;
    const double x0 = 0.94 * W, x1 = 0.05 * W + x0;
    const double c = -2.666666666666667e-34;  // the bar reaches the top at 3.75e33
    // y grows downwards, so the negative factor raises the tops from the bottom edge H. With H =
    // 600, a luminosity of 1.875e33 puts top at 300, and a peak of 3e33 puts peak_top at 601 - 480
    // = 121.
    const double peak_top = H + 1 + c * H * beam->peak_luminosity;
    const double top = H + c * H * beam->luminosity;

    glColor3ub(0, 0, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2d(x0, H);
    glVertex2d(x1 - 1, H);
    glVertex2d(x1 - 1, peak_top);
    glVertex2d(x0, peak_top);
    glEnd();

    // The bar is filled after the peak's outline and covers it where they overlap; the part of the
    // outline above the current value stays visible.
    set_colour(luminosity_colour(decimal_split(beam->luminosity).exponent));
    glBegin(GL_QUADS);
    glVertex2d(x0, H);
    glVertex2d(x1, H);
    glVertex2d(x1, top);
    glVertex2d(x0, top);
    glEnd();
}

static const char help_hint[] = "Press F1 for help";

void draw_help_hint() {
    select_default_font();
    const text_place at = current_layout().at[piece_hint];
    draw_text_at(at.x, at.y, help_hint, 0x808080);
}

// ---- extents ---------------------------------------------------------------

static float widest_of(const text_font& font, std::initializer_list<const char*> lines) {
    float w = 0;
    // A plain pointer carries no size, so it is given here as the length plus one, counting the
    // closing zero byte.
    for (const char* line : lines) w = std::max(w, measure_text(font, {line, std::strlen(line) + 1}));
    return w;
}

static float line_height_of(const char* spec) { return static_cast<float>(find_text_font(spec).line_height); }

text_extent mode_labels_extent() {
    return {widest_of(find_text_font(label_font), {fodo_label, space_charge_label}),
            mode_label_step + line_height_of(label_font)};
}

// Measures the line for each radius in the table instead of guessing the widest. It overwrites
// text_buffer, as readouts_extent and figures_extent do, so none of them may run between
// formatting a line and drawing it.
text_extent bend_label_extent() {
    const text_font font = find_text_font(label_font);
    float w = 0;
    for (int i = 0; i < lattice_count; i++) {
        std::snprintf(text_buffer, readout_text_size, "Bend Radius: %.2f", lattice_radius[i]);
        w = std::max(w, measure_text(font, text_buffer));
    }
    return {w, line_height_of(label_font)};
}

text_extent readouts_extent() {
    const text_font font = find_text_font(label_font);
    float w = 0;
    for (int i = 0; i < 4; i++) {
        format_readout(i, widest_readout[i]);
        w = std::max(w, measure_text(font, text_buffer));
    }
    // The height is the last row's offset plus one line, so it relies on readout_rows[3] being the
    // lowest row.
    return {w, readout_rows[3] + static_cast<float>(font.line_height)};
}

// The figures at their widest: the longest mantissa and a three-digit
// negative power of ten; the loss line at 100 %.
text_extent figures_extent() {
    const text_font font = find_text_font(figure_font);
    float w = 0;
    for (const char* label : {"Luminosity", "Peak"}) {
        // At one decimal a mantissa of 9.96 prints as 10.0, one character longer than 9.9.
        compile_figure_text(label, 9.96e-99);
        w = std::max(w, measure_text(font, text_buffer));
    }
    format_loss_text(text_buffer, 0);
    w = std::max(w, measure_text(font, text_buffer));
    // The loss line starts three line heights down and is one high, which makes four.
    return {w, 4 * static_cast<float>(font.line_height)};
}

// Covers the label alone; the margin that reset_button_hit adds around it is not included.
text_extent reset_extent() { return {measure_text(find_text_font(figure_font), "Reset"), line_height_of(figure_font)}; }

text_extent lattice_extent() {
    const text_font font = find_text_font(lattice_font);
    // These samples are written out, not formatted, so a change of wording in draw_lattice_texts
    // or its format functions has to be repeated here.
    return {widest_of(font, {"Component #499 MMMMMMMMMMMMMMM", "Simulation speed 128.00 m/s",
                             "Distance around ring 163.36 m", "Superperiod 10 / 10"}),
            lattice_rows[3] + static_cast<float>(font.line_height)};
}

text_extent hint_extent() { return {measure_text(find_text_font(label_font), help_hint), line_height_of(label_font)}; }
