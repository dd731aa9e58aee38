// The measurement panel and the scale bar.
#include "measure_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/collisions.h"
#include "app/measure.h"
#include "app/transport.h"
#include "beam_view.h"
#include "lines.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/window.h"

static bool panel_on = false;

void toggle_measure_panel() { panel_on = !panel_on; }
bool measure_panel_on() { return panel_on; }

// The caption font's capitals are about 0.69 of its line height (28 pixels of
// 40 at 1080 lines, 19 of 27 at 720): a line of a 27th of the height keeps
// them above a fortieth, a pixel to spare, and leaves the panel narrow enough
// to stand beside the pipe of a 16:9 screen. A screen taller than it is wide
// sizes them by its width, as a landscape screen of that height would, so
// that the widest line still fits across it.
int measure_panel_line_height(int width, int height) { return (std::min(width, height) * 40 + 1079) / 1080; }

constexpr int panel_lines = 8;
constexpr size_t panel_line_size = 64;

// The panel's font on this screen.
static void panel_font_spec(char* spec, size_t size) {
    std::snprintf(spec, size, "captionfont:size=%dpx", measure_panel_line_height(screen_width, screen_height));
}

// An emittance in three figures without a power of ten, read at a glance and
// never wider than four characters: 0.00 to 9.99, 10.0 to 99.9, 100 to 999
// and beyond that (a beam whose angles are tenths of a radian, lost within
// frames) ">999".
constexpr double widest_emittance = 999;
static void emittance_text(double e, char (&text)[16]) {
    if (e >= widest_emittance + 0.5)
        std::snprintf(text, sizeof text, ">%.0f", widest_emittance);
    else
        std::snprintf(text, sizeof text, e < 9.995 ? "%.2f" : e < 99.95 ? "%.1f" : "%.0f", e);
}

// The panel's lines for these figures, ready to draw.
static void format_panel(const beam_figures& f, char (&lines)[panel_lines][panel_line_size]) {
    decimal_figure lum = decimal_split(f.luminosity);
    std::snprintf(lines[0], panel_line_size, "RMS x %.2f mm", f.rms_x_mm);
    std::snprintf(lines[1], panel_line_size, "RMS y %.2f mm", f.rms_y_mm);
    char emittance[2][16];
    emittance_text(f.emittance_x_mm_mrad, emittance[0]);
    emittance_text(f.emittance_y_mm_mrad, emittance[1]);
    std::snprintf(lines[2], panel_line_size, "Emit x %s mm mrad", emittance[0]);
    std::snprintf(lines[3], panel_line_size, "Emit y %s mm mrad", emittance[1]);
    std::snprintf(lines[4], panel_line_size, "Left %.2f%%", f.particles_left_percent);
    std::snprintf(lines[5], panel_line_size, "Path %.3f m", f.distance_m);
    std::snprintf(lines[6], panel_line_size, "Time %.2f s", f.beam_time_s);
    std::snprintf(lines[7], panel_line_size, "Lum %.2f x 10^{%d}", lum.mantissa, lum.exponent);
    // The power of ten as a superscript, as the luminosity readout writes it.
    convert_greek_names(lines[7], panel_line_size);
    compile_scripts(lines[7], panel_line_size, -1, 0, 256);
}

// The scale bar's label beside the bar or under it, in the caption font or,
// in a pipe too small for that, the small one: the first of these that fits.
struct scale_bar_form {
    const char* font;
    bool stacked;
};
constexpr scale_bar_form scale_bar_forms[] = {
    {"captionfont", false}, {"captionfont", true}, {"ncgismall", false}, {"ncgismall", true}};
constexpr float scale_bar_tick = 4;      // the ends' ticks, above and below the bar
constexpr float scale_bar_label_gap = 6;  // between the bar and its label
constexpr float scale_bar_rim_gap = 4;    // the least room left to the pipe's rim

// 10 mm centred low in the pipe, where a beam seldom is: the bar and its
// label as one box, as low as its lower corners stay inside the rim. Where
// no form fits, the bar alone; in a pipe of a few pixels, nothing.
void draw_scale_bar() {
    const double length = 0.01 * view_scale;
    const double rim = aperture_radius * view_scale - scale_bar_rim_gap;
    const rich_text label("10 mm");
    for (const scale_bar_form& form : scale_bar_forms) {
        const text_font font = find_text_font(form.font);
        const double w = measure_text(font, label), h = font.line_height;
        const double bar_height = 2 * scale_bar_tick + 1;
        const double width = form.stacked ? std::max(length, w) : length + scale_bar_label_gap + w;
        const double height = form.stacked ? bar_height + h : std::max(bar_height, h);
        const double half = width / 2;
        if (half >= rim) continue;
        const double reach = std::sqrt(rim * rim - half * half);  // the rim's height above and below the centre
        if (height > 2 * reach) continue;
        const double x0 = std::floor(view_centre_x - half), top = std::floor(view_centre_y + reach - height);
        const double bar_x = form.stacked ? x0 + (width - length) / 2 : x0;
        const double bar_y = form.stacked ? top + scale_bar_tick : top + height / 2;
        draw_coloured_line(bar_x, bar_y, bar_x + length, bar_y, 0xFFFFFF);
        draw_coloured_line(bar_x, bar_y - scale_bar_tick, bar_x, bar_y + scale_bar_tick, 0xFFFFFF);
        draw_coloured_line(bar_x + length, bar_y - scale_bar_tick, bar_x + length, bar_y + scale_bar_tick, 0xFFFFFF);
        select_font(form.font);
        const double label_x = form.stacked ? x0 + (width - w) / 2 : bar_x + length + scale_bar_label_gap;
        const double label_y = form.stacked ? top + bar_height : top + (height - h) / 2;
        draw_text_at(static_cast<float>(label_x), static_cast<float>(label_y), label, 0xFFFFFF);
        select_default_font();
        return;
    }
    if (rim <= length / 2) return;
    const double y = view_centre_y + rim / 2;
    draw_coloured_line(view_centre_x - length / 2, y, view_centre_x + length / 2, y, 0xFFFFFF);
}

void draw_measure_figures(const beam_state& beam) {
    if (!has_place(piece_measure)) return;
    char lines[panel_lines][panel_line_size];
    format_panel(measure_figures(beam), lines);
    const int line_height = measure_panel_line_height(screen_width, screen_height);
    char spec[48];
    panel_font_spec(spec, sizeof spec);
    select_font(spec);
    const text_place at = current_layout().at[piece_measure];
    float y = at.y;
    for (const auto& text : lines) {
        draw_text_at(at.x, y, text, 0xFFFF80);
        y += static_cast<float>(line_height);
    }
    select_default_font();
}

void draw_measure_panel(const beam_state& beam) {
    if (!has_place(piece_measure)) return;
    draw_scale_bar();
    draw_measure_figures(beam);
}

// A number of the font's widest digit: int_digits of them, a point and
// decimals more.
static double widest_number(const text_font& font, int int_digits, int decimals) {
    char digit = '0';
    float widest = 0;
    for (char d = '0'; d <= '9'; d++) {
        const char one[2] = {d, 0};
        const float w = measure_text(font, one);
        if (w > widest) widest = w, digit = d;
    }
    std::string s(static_cast<size_t>(int_digits), digit);
    if (decimals > 0) s += '.' + std::string(static_cast<size_t>(decimals), digit);
    return std::strtod(s.c_str(), nullptr);
}

// Every line at its longest: sizes within the pipe (two figures before the
// point), an emittance of three digits or beyond them, all the beam left,
// a path and a time of days at the top speed, and the luminosity with a
// negative two-figure power of ten.
text_extent measure_panel_extent() {
    char spec[48];
    panel_font_spec(spec, sizeof spec);
    const text_font font = find_text_font(spec);
    const double size = widest_number(font, 2, 2);
    const double mantissa = widest_number(font, 1, 2);
    const double power = widest_number(font, 2, 0);
    float width = 0;
    for (double emittance : {widest_number(font, 3, 0), widest_emittance + 1})
        for (double left : {100.0, widest_number(font, 2, 2)}) {
            beam_figures f{};
            f.rms_x_mm = f.rms_y_mm = size;
            f.emittance_x_mm_mrad = f.emittance_y_mm_mrad = emittance;
            f.particles_left_percent = left;
            f.distance_m = widest_number(font, 7, 3);
            f.beam_time_s = widest_number(font, 6, 2);
            f.luminosity = mantissa * std::pow(10.0, -power);
            char lines[panel_lines][panel_line_size];
            format_panel(f, lines);
            for (const auto& text : lines) width = std::max(width, measure_text(font, text));
        }
    return {width, static_cast<float>((panel_lines - 1) * measure_panel_line_height(screen_width, screen_height) + font.line_height)};
}
