// The beam statistics panel: the horizontal (x, x') and vertical (y, y')
// phase-space graphs in the lower half of the screen, every live particle a
// point in its beam-view colour, and between them this frame's largest
// displacements and angles beside the largest held since R was last down.
#include "phase_space.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>

#include "app/views/beam_view.h"
#include "app/transport.h"
#include "app/views/layout.h"
#include "app/views/lines.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/window.h"

// Largest magnitudes held since the last reset, in the order x, x', y, y', the same order as the
// current array they are compared with. They start at zero, and each panel draw raises them, so
// they persist between frames.
double phase_space_held_max[4];

static const char statistics_font[] = "ncgismall";

// Measuring and drawing both format through here, so a change of wording or order changes the
// reserved room with it. Both arrays must hold four values in the order x, x', y, y'.
static void format_statistics(char* text, size_t size, const double* current, const double* held) {
    std::snprintf(text, size,
                  "Max |x| = %lg m (%lg)\nMax |x'| = %lg (%lg)\nMax |y| = %lg m (%lg)\nMax |y'| = %lg (%lg)",
                  current[0], held[0], current[1], held[1], current[2], held[2], current[3], held[3]);
}

// Every figure at the longest that %lg writes of a magnitude under 10^100.
text_extent statistics_extent() {
    // %lg writes at most six significant digits, so 8.88888e-88 takes eleven characters. The four
    // lines then come to about 150 characters, well within the 256 of the buffer.
    const double widest[4] = {8.88888e-88, 8.88888e-88, 8.88888e-88, 8.88888e-88};
    char text[256];
    format_statistics(text, sizeof text, widest, widest);
    const text_font font = find_text_font(statistics_font);
    float w = 0;
    // Measures line by line and keeps the widest. The last line has no newline, so its length
    // comes from strlen and the loop ends after it.
    for (const char* line = text;;) {
        const char* end = std::strchr(line, '\n');
        const size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
        char one[128];
        std::snprintf(one, sizeof one, "%.*s", static_cast<int>(n), line);
        w = std::max(w, measure_text(font, one));
        if (!end) break;
        line = end + 1;
    }
    // Four lines make three steps plus one bare line height: at a line height of 12 that is 3 * 13
    // + 12 = 51.
    const float step = static_cast<float>(font.line_height + 1);
    return {w, 3 * step + static_cast<float>(font.line_height)};
}


// Magenta ring of radius 5 around a graph point, inside the open point batch.
static void emit_highlight_ring(float px, float py) {
    const ring_offset* ring = highlight_ring();
    for (int k = 0; k < highlight_ring_points; k++) {
        glColor3f(1.0f, 0.0f, 1.0f);
        glVertex2f(px + ring[k].dx, py + ring[k].dy);
    }
}

// Draws at the places the current layout gives.
void draw_phase_space_panel(const double* x, const double* y, const double* xp, const double* yp,
                            const double* momentum, int count, bool highlight, double scale,
                            double angle_scale, double spread) {
    const screen_layout& layout = current_layout();
    draw_phase_space_panel_at(layout.graph, layout.at[piece_statistics], x, y, xp, yp, momentum, count, highlight,
                              scale, angle_scale, spread);
}

// Besides drawing, this updates the held maxima, so each call counts towards them. The figures
// cover all count particles, including those whose points fall outside the graphs.
void draw_phase_space_panel_at(const layout_box (&graphs)[2], text_place at, const double* x, const double* y,
                               const double* xp, const double* yp, const double* momentum, int count, bool highlight,
                               double scale, double angle_scale, double spread) {
    // Each graph's axes cross in the middle of its box; the horizontal one
    // runs to the box's right edge, or the screen's last column.
    for (const layout_box& g : graphs) {
        // Whole pixels, halved in integers: a box from 10 to 111 has its column at 60. The points'
        // origin below is computed the same way and must stay so, or the points would drift off
        // the axes.
        const int x0 = static_cast<int>(g.x0), x1 = static_cast<int>(g.x1), y0 = static_cast<int>(g.y0);
        const int y1 = static_cast<int>(g.y1), row = (y0 + y1) / 2, column = (x0 + x1) / 2;
        if (x1 <= x0) continue;
        draw_coloured_line(x0, row, std::min(x1, screen_width - 1), row, 0x808080);
        draw_coloured_line(column, y0, column, y1 - 1, 0x808080);
    }

    // Cleared before the comparison below, so while R is down the held figures equal this frame's,
    // and they grow again from there once it is released.
    if (key_held('R'))
        for (double& m : phase_space_held_max) m = 0;
    const double current[4] = {largest_magnitude(x, count), largest_magnitude(xp, count),
                               largest_magnitude(y, count), largest_magnitude(yp, count)};
    double* held = phase_space_held_max;
    for (int i = 0; i < 4; i++)
        if (current[i] > held[i]) held[i] = current[i];

    char text[256];
    format_statistics(text, sizeof text, current, held);
    select_font(statistics_font);
    begin_text();
    draw_text(at.x, at.y, text, 0xFFFFFF);
    end_text();
    select_default_font();

    const layout_box& left = graphs[0];
    const layout_box& right = graphs[1];
    const double left_x = (static_cast<int>(left.x0) + static_cast<int>(left.x1)) / 2;
    const double right_x = (static_cast<int>(right.x0) + static_cast<int>(right.x1)) / 2;
    const double left_row = (static_cast<int>(left.y0) + static_cast<int>(left.y1)) / 2;
    const double right_row = (static_cast<int>(right.y0) + static_cast<int>(right.y1)) / 2;
    auto inside = [](const layout_box& b, float px, float py) {
        return px >= b.x0 && px <= b.x1 && py >= b.y0 && py <= b.y1;
    };
    // Without a positive spread the momenta are not read and every point keeps the initial white.
    const bool coloured = spread > 0;
    uint8_t rgb[3] = {255, 255, 255};

    glBegin(GL_POINTS);
    // Runs backwards so that particle 0, the one that can be highlighted, is drawn after the
    // others and not covered by them.
    for (int i = count - 1; i >= 0; i--) {
        if (coloured) momentum_colour(momentum[i], spread, rgb);
        float px = static_cast<float>(x[i] * scale + left_x);
        // Screen y grows downwards, hence the minus: an angle of 0.001 at a scale of 10000 lands
        // 10 pixels above the axis.
        float py = static_cast<float>(xp[i] * -angle_scale + left_row);
        if (inside(left, px, py)) {
            glColor3ub(rgb[0], rgb[1], rgb[2]);
            glVertex2f(px, py);
            if (i == 0 && highlight) emit_highlight_ring(px, py);
        }
        px = static_cast<float>(y[i] * scale + right_x);
        py = static_cast<float>(yp[i] * -angle_scale + right_row);
        if (inside(right, px, py)) {
            // Set again for each point, since a ring drawn in the left graph leaves magenta as the
            // current colour.
            glColor3ub(rgb[0], rgb[1], rgb[2]);
            glVertex2f(px, py);
            if (i == 0 && highlight) emit_highlight_ring(px, py);
        }
    }
    glEnd();
}
