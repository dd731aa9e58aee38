// The beam statistics panel: the horizontal (x, x') and vertical (y, y')
// phase-space graphs in the lower half of the screen, every live particle a
// point in its beam-view colour, and between them this frame's largest
// displacements and angles beside the largest held since R was last down.
#include "phase_space.h"

#include <cmath>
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

// Sets up each frame in a fixed order: axes, then the held maxima brought up to date, then the
// text that prints them, then the particles as one batch of points. The held figures outlast the
// call in this array, unscaled, while positions and angles are turned into pixels just for
// plotting. Both graphs share one horizontal axis row and differ only in their origin column.
double phase_space_held_max[4];


// Magenta ring of radius 5 around a graph point, inside the open point batch.
static void emit_highlight_ring(float px, float py) {
    // Callers must be between glBegin(GL_POINTS) and glEnd. The current colour is left magenta, so
    // each later point has to set its own.
    const ring_offset* ring = highlight_ring();
    for (int k = 0; k < highlight_ring_points; k++) {
        glColor3f(1.0f, 0.0f, 1.0f);
        glVertex2f(px + ring[k].dx, py + ring[k].dy);
    }
}

void draw_phase_space_panel(const double* x, const double* y, const double* xp, const double* yp,
                            const double* momentum, int count, bool highlight, double scale,
                            double angle_scale, double spread) {
    const int W = screen_width, H = screen_height;
    const int row = 3 * H / 4;
    draw_coloured_line(0, row, W / 3, row, 0x808080);
    draw_coloured_line(W / 6, H / 2, W / 6, H - 1, 0x808080);
    draw_coloured_line(2 * W / 3, row, W - 1, row, 0x808080);
    draw_coloured_line(5 * W / 6, H / 2, 5 * W / 6, H - 1, 0x808080);

    // Clearing comes before this frame's figures are merged, so while R is down the held values
    // simply equal the current ones.
    if (key_held('R'))
        for (double& m : phase_space_held_max) m = 0;
    // The order x, x', y, y' must match phase_space_held_max and the format string below, since
    // all are paired by index.
    const double current[4] = {largest_magnitude(x, count), largest_magnitude(xp, count),
                               largest_magnitude(y, count), largest_magnitude(yp, count)};
    double* held = phase_space_held_max;
    for (int i = 0; i < 4; i++)
        if (current[i] > held[i]) held[i] = current[i];

    char text[256];
    std::snprintf(text, sizeof text,
                  "Max |x| = %lg m (%lg)\nMax |x'| = %lg (%lg)\nMax |y| = %lg m (%lg)\nMax |y'| = %lg (%lg)",
                  current[0], held[0], current[1], held[1], current[2], held[2], current[3], held[3]);
    const text_place at = current_layout().statistics;
    select_font("ncgismall");
    begin_text();
    draw_text(at.x, at.y, text, 0xFFFFFF);
    end_text();
    select_default_font();

    // Integer division on purpose matches the axis lines above: 800 pixels wide gives origins 133
    // and 666, and inner edges 266 and 533.
    const double left_origin = W / 6, right_origin = 5 * W / 6;
    const float left_edge = static_cast<float>(W / 3), right_edge = static_cast<float>(2 * W / 3);
    const float top = static_cast<float>(H / 2);
    // Without a positive spread the momenta are not read and every point stays white.
    const bool coloured = spread > 0;
    uint8_t rgb[3] = {255, 255, 255};

    glBegin(GL_POINTS);
    // Counting down draws particle 0 last, so it and its ring lie over the other points.
    for (int i = count - 1; i >= 0; i--) {
        if (coloured) momentum_colour(momentum[i], spread, rgb);
        float px = static_cast<float>(x[i] * scale + left_origin);
        // The minus sign makes positive angles go up, as screen rows grow downwards.
        float py = static_cast<float>(xp[i] * -angle_scale + row);
        // Just the inner and upper limits need a test; the graph's other two sides are screen
        // edges.
        if (px <= left_edge && py >= top) {
            glColor3ub(rgb[0], rgb[1], rgb[2]);
            glVertex2f(px, py);
            if (i == 0 && highlight) emit_highlight_ring(px, py);
        }
        px = static_cast<float>(y[i] * scale + right_origin);
        py = static_cast<float>(yp[i] * -angle_scale + row);
        if (px >= right_edge && py >= top) {
            // Set again because the left graph's ring may have left magenta behind.
            glColor3ub(rgb[0], rgb[1], rgb[2]);
            glVertex2f(px, py);
            if (i == 0 && highlight) emit_highlight_ring(px, py);
        }
    }
    glEnd();
}
