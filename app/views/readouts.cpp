// Magnet indicators and readouts: the pole symbols of applied magnets, the
// lattice-mode texts, the scraper line, mode labels and magnet readouts, the
// luminosity and peak texts and bar, the beam-loss line, the touch-screen Reset
// label with its hit test, and the help hint.
#include "readouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
        for (int i = 0; i < lattice_name_size - 1 && lattice_name[component][i]; i++) {
            unsigned char c = static_cast<unsigned char>(lattice_name[component][i]);
            name[i] = c == 2 || c == 5 ? '?' : static_cast<char>(c);
        }
    }
    std::snprintf(out, readout_text_size, "Component #%d %s", component, name);
}

int luminosity_colour(int exponent) {
    if (exponent <= 30) return 0x808000;
    if (exponent == 31) return 0xC0C000;
    if (exponent == 32) return 0xFFF000;
    if (exponent == 33) return 0xFFFF80;
    return 0xFFFFFF;
}

bool reset_button_hit(int x, int y, int left, int top, float label_width, int line_height) {
    int margin = reset_margin_lines * line_height;
    bool in_band = y >= top - line_height && y < top + 2 * line_height;
    return in_band && x >= left - margin && x < left + label_width + margin;
}

// ---- drawing ---------------------------------------------------------------

constexpr double pi = std::numbers::pi;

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
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k < 21; k++) {
        double a = angles[k];
        double c = std::cos(a), s = std::sin(a);
        glVertex2f(static_cast<float>(cx + inner * c), static_cast<float>(cy + inner * s));
        glVertex2f(static_cast<float>(cx + outer * c), static_cast<float>(cy + outer * s));
    }
    glEnd();
}

void draw_pole_symbols(double strength, int poles) {
    if (poles < 2 || poles > 8 || poles % 2 != 0) return;
    const pole_family& family = pole_families[poles / 2 - 1];
    select_font("captionfont");

    float R = static_cast<float>(static_cast<float>(view_scale) * aperture_radius);
    float r1 = static_cast<float>(1.03 * R);
    float r2 = static_cast<float>(1.06 * R);
    float r3 = static_cast<float>(3 * R);
    double label_radius = 1.1 * r1;
    float cx = static_cast<float>(view_centre_x);
    float cy = static_cast<float>(view_centre_y);
    bool positive = static_cast<float>(strength) > 0;
    float half_height = static_cast<float>(current_line_height / 2);

    for (int i = poles - 1; i >= 0; i--) {
        double theta = (i + 0.5) * family.spacing;
        bool north = (i % 2 == 1) != positive;
        float angles[21];
        for (int k = -10; k <= 10; k++)
            angles[k + 10] = static_cast<float>(theta + static_cast<float>(k * family.half_width) * 0.1);

        if (north)
            glColor3f(1.0f, 0.2f, 0.2f);
        else
            glColor3f(0.2f, 0.6f, 1.0f);
        draw_pole_band(cx, cy, angles, r1, r2);
        glColor3f(0.2f, 0.2f, 0.2f);
        draw_pole_band(cx, cy, angles, r2, r3);

        draw_text_at(static_cast<float>(cx + label_radius * std::cos(theta) - half_height),
                     static_cast<float>(cy + label_radius * std::sin(theta) - half_height), north ? "N" : "S",
                     0xFFFFFF);
    }
    select_default_font();
}

void draw_lattice_texts(const beam_state* beam) {
    const text_place at = current_layout().lattice;
    select_font("ncgismall");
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
    int h = static_cast<int>(std::sqrt(chord2 > 0 ? chord2 : 0) * view_scale);
    draw_coloured_line(x, view_centre_y - h, x, view_centre_y + h, 0x800000);
}

// The right-hand column starts where the layout puts it; a text too wide to
// end inside the screen from there ends at the right edge instead.
static float right_column_x(rich_text text) {
    const float x = current_layout().right_x;
    return std::min(x, std::max(0.0f, static_cast<float>(screen_width) - measure_text(text)));
}

static int readout_colour(double value) { return value != 0 ? 0x00FF00 : 0x008000; }

void draw_readouts(const beam_state* beam, bool next_lattice_mode) {
    const screen_layout& layout = current_layout();
    const text_place mode = layout.mode_label, bend = layout.bend_label;
    if (beam->fodo_mode) draw_text_at(mode.x, mode.y, "FODO cell", 0x00FFFF);
    if (beam->space_charge_on) draw_text_at(mode.x, mode.y, "Space-Charge", 0x00FFFF);
    if (beam->component >= 0 && beam->component < lattice_count && next_lattice_mode) {
        std::snprintf(text_buffer, readout_text_size, "Bend Radius: %.2f", lattice_radius[beam->component]);
        draw_text_at(bend.x, bend.y, text_buffer, beam->bend_active ? 0x00FF00 : 0x008000);
    }

    struct readout {
        const char* format;
        double value;
        float y;
    };
    const float top = layout.readout_y;
    const readout readouts[4] = {
        {"Quadrupole: %.2f", beam->quad_strength, top + readout_rows[0]},
        {"Sextupole: %.2f", beam->sextupole_strength, top + readout_rows[1]},
        {"Octupole: %.2f", beam->octupole_strength, top + readout_rows[2]},
        {"Solenoid: %.2f", beam->solenoid_strength, top + readout_rows[3]},
    };
    for (const readout& r : readouts) {
        std::snprintf(text_buffer, readout_text_size, r.format, r.value);
        draw_text_at(right_column_x(text_buffer), r.y, text_buffer, readout_colour(r.value));
    }
}

// Formats a figure line and raises its power of ten with the script markup.
static void compile_figure_text(const char* label, double value) {
    format_figure_text(text_buffer, label, value);
    convert_greek_names(text_buffer, readout_text_size);
    compile_scripts(text_buffer, readout_text_size, -1, 0, 256);
}

void draw_luminosity_texts(const beam_state* beam) {
    const float top = current_layout().luminosity_y;
    select_font(":scale=2");
    compile_figure_text("Luminosity", beam->luminosity);
    draw_text_at(right_column_x(text_buffer), top, text_buffer,
                 luminosity_colour(decimal_split(beam->luminosity).exponent));
    compile_figure_text("Peak", beam->peak_luminosity);
    draw_text_at(right_column_x(text_buffer), static_cast<float>(1.5 * current_line_height + top), text_buffer,
                 0x0000FF);
}

bool on_reset_button(int x, int y) {
    const screen_layout& layout = current_layout();
    return reset_button_hit(x, y, static_cast<int>(layout.reset.x), static_cast<int>(layout.reset.y),
                            measure_text("Reset"), current_line_height);
}

void draw_loss_and_reset(const beam_state* beam, bool reset_pressed) {
    const screen_layout& layout = current_layout();
    if (beam->count != max_particles) {
        format_loss_text(text_buffer, beam->count);
        draw_text_at(right_column_x(text_buffer), static_cast<float>(3 * current_line_height) + layout.luminosity_y,
                     text_buffer, 0xFF0000);
    }
    if (beam->touch_screen) {
        const int left = static_cast<int>(layout.reset.x), top = static_cast<int>(layout.reset.y);
        draw_text_at(static_cast<float>(left), top, "Reset", reset_pressed || beam->count == 0 ? 0xFFFFFF : 0x800000);
    }
    select_default_font();
}

void draw_luminosity_bar(const beam_state* beam) {
    const double W = screen_width, H = screen_height;
    const double x0 = 0.94 * W, x1 = 0.05 * W + x0;
    const double c = -2.666666666666667e-34;  // the bar reaches the top at 3.75e33
    const double peak_top = H + 1 + c * H * beam->peak_luminosity;
    const double top = H + c * H * beam->luminosity;

    glColor3ub(0, 0, 255);
    glBegin(GL_LINE_LOOP);
    glVertex2d(x0, H);
    glVertex2d(x1 - 1, H);
    glVertex2d(x1 - 1, peak_top);
    glVertex2d(x0, peak_top);
    glEnd();

    set_colour(luminosity_colour(decimal_split(beam->luminosity).exponent));
    glBegin(GL_QUADS);
    glVertex2d(x0, H);
    glVertex2d(x1, H);
    glVertex2d(x1, top);
    glVertex2d(x0, top);
    glEnd();
}

void draw_help_hint() {
    select_default_font();
    const text_place at = current_layout().hint;
    draw_text_at(at.x, at.y, "Press F1 for help", 0x808080);
}
