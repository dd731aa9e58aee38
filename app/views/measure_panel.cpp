// The measurement panel and the scale bar.
#include "measure_panel.h"

#include <algorithm>
#include <cstdio>

#include "app/collisions.h"
#include "app/measure.h"
#include "beam_view.h"
#include "lines.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/window.h"

static bool panel_on = false;

void toggle_measure_panel() {
    panel_on = !panel_on;
    layout_show_measure(panel_on);
}

// The caption font's capitals are about 0.69 of its line height (32 pixels of
// 46 at 1080 lines, 21 of 31 at 720): a line of a 23.6th of the height keeps
// them above a fortieth with room to spare.
static int measure_panel_line_height(int height) { return (height * 10 + 235) / 236; }

static void draw_scale_bar() {
    // 10 mm inside the pipe, low on its left, where a beam seldom is.
    double length = 0.01 * view_scale;
    double x0 = view_centre_x - 0.045 * view_scale, y0 = view_centre_y + 0.05 * view_scale;
    draw_coloured_line(x0, y0, x0 + length, y0, 0xFFFFFF);
    draw_coloured_line(x0, y0 - 4, x0, y0 + 4, 0xFFFFFF);
    draw_coloured_line(x0 + length, y0 - 4, x0 + length, y0 + 4, 0xFFFFFF);
    select_font("captionfont");
    draw_text_at(static_cast<float>(x0 + length + 6), static_cast<float>(y0) - static_cast<float>(current_line_height) / 2,
                 "10 mm", 0xFFFFFF);
}

constexpr int panel_lines = 8;
using panel_text = char[panel_lines][64];

// The panel's lines for these figures, ready to draw.
static void format_panel(const beam_figures& f, panel_text& lines) {
    decimal_figure lum = decimal_split(f.luminosity);
    std::snprintf(lines[0], sizeof lines[0], "RMS x %.2f mm", f.rms_x_mm);
    std::snprintf(lines[1], sizeof lines[1], "RMS y %.2f mm", f.rms_y_mm);
    std::snprintf(lines[2], sizeof lines[2], "Emit x %.3g mm mrad", f.emittance_x_mm_mrad);
    std::snprintf(lines[3], sizeof lines[3], "Emit y %.3g mm mrad", f.emittance_y_mm_mrad);
    std::snprintf(lines[4], sizeof lines[4], "Left %.2f%%", f.particles_left_percent);
    std::snprintf(lines[5], sizeof lines[5], "Path %.3f m", f.distance_m);
    std::snprintf(lines[6], sizeof lines[6], "Time %.2f s", f.beam_time_s);
    std::snprintf(lines[7], sizeof lines[7], "Lum %.2f x 10^{%d}", lum.mantissa, lum.exponent);
    // The power of ten as a superscript, as the luminosity readout writes it.
    convert_greek_names(lines[7], sizeof lines[7]);
    compile_scripts(lines[7], sizeof lines[7], -1, 0, 256);
}

static void panel_font_spec(int height, char (&spec)[48]) {
    std::snprintf(spec, sizeof spec, "captionfont:size=%dpx", measure_panel_line_height(height));
}

text_place measure_panel_place(int height) {
    const int line_height = measure_panel_line_height(height);
    const float x = static_cast<float>(line_height) / 4;
    return {x, static_cast<float>(height - panel_lines * line_height) - x};
}

// At their widest: figures of many digits, an exponent on the emittances and
// a two-digit negative power of ten.
text_extent measure_panel_extent(int height) {
    beam_figures widest{};
    widest.rms_x_mm = widest.rms_y_mm = 888.88;
    widest.emittance_x_mm_mrad = widest.emittance_y_mm_mrad = 8.88e-08;
    widest.particles_left_percent = 100;
    widest.distance_m = 88888.888;
    widest.beam_time_s = 88888.88;
    widest.luminosity = 8.88e-88;
    panel_text lines;
    format_panel(widest, lines);
    char spec[48];
    panel_font_spec(height, spec);
    const text_font font = find_text_font(spec);
    float w = 0;
    for (const auto& text : lines) w = std::max(w, measure_text(font, text));
    return {w, static_cast<float>(panel_lines * measure_panel_line_height(height))};
}

void draw_measure_panel(const beam_state& beam) {
    if (!panel_on) return;
    draw_scale_bar();
    panel_text lines;
    format_panel(measure_figures(beam), lines);
    char spec[48];
    panel_font_spec(screen_height, spec);
    select_font(spec);
    const int line_height = measure_panel_line_height(screen_height);
    const text_place at = current_layout().measure_at;
    float y = at.y;
    for (const auto& text : lines) {
        draw_text_at(at.x, y, text, 0xFFFF80);
        y += static_cast<float>(line_height);
    }
    select_default_font();
}
