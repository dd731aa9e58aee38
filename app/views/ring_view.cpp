// The ring view: every element of every superperiod drawn to scale as lines
// and one-pixel arc steps, quadrupoles as nested boxes that widen with their
// strength, and a diamond where the beam is. The map follows the beam through
// a camera that lives for the whole run: the beam's point is pulled to a fixed
// anchor and the map turns slowly until the beam's element heads down the screen.
#include "ring_view.h"

#include <algorithm>
#include <cmath>

#include "app/lattice.h"
#include "app/views/layout.h"
#include "app/views/lines.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/window.h"

// Pixels between the anchor and the start of the map's path, and the map's
// rotation; never reset, so leaving lattice mode and coming back resumes here.
static double camera_x = 0;
static double camera_y = 0;
static double camera_angle = 0;

// The box the map is drawn in this frame, and whether it is less than the
// whole screen (the compact placement's), so that segments must be cut to it.
static layout_box clip;
static bool clipping = false;

// One segment inside the open GL_LINES batch, cut to the map's box.
static void emit_segment(double x0, double y0, double x1, double y1) {
    if (clipping) {
        // Liang-Barsky: the part of the segment inside the box, if any.
        double t0 = 0, t1 = 1;
        const double dx = x1 - x0, dy = y1 - y0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x0 - clip.x0, clip.x1 - x0, y0 - clip.y0, clip.y1 - y0};
        for (int i = 0; i < 4; i++) {
            if (p[i] == 0) {
                if (q[i] < 0) return;
                continue;
            }
            const double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1) return;
        const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
        x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
        x0 = ax, y0 = ay;
    }
    glVertex2d(x0, y0);
    glVertex2d(x1, y1);
}

// One quadrupole box as four lines: the entrance edge across the path at p0,
// one side, the exit edge across the path at p1, the other side; half-width h.
static void emit_box(float p0x, float p0y, double c0, double s0, double p1x, double p1y, double c1, double s1,
                     double h) {
    double ax = p0x - h * c0, ay = p0y - h * s0, bx = p0x + h * c0, by = p0y + h * s0;
    double cx = p1x + h * c1, cy = p1y + h * s1, dx = p1x - h * c1, dy = p1y - h * s1;
    const double corners[5][2] = {{ax, ay}, {bx, by}, {cx, cy}, {dx, dy}, {ax, ay}};
    for (int i = 0; i < 4; i++) emit_segment(corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
}

static void draw_marker(int bx, int by, int colour) {
    draw_coloured_line(bx - 2, by, bx + 2, by, colour);
    for (int j = 0; j <= 1; j++) {
        draw_coloured_line(bx - j, by - 2 + j, bx + j, by - 2 + j, colour);
        draw_coloured_line(bx - j, by + 2 - j, bx + j, by + 2 - j, colour);
    }
}

void draw_ring_view(int path_colour, int focusing_colour, int defocusing_colour, int marker_colour,
                    double distance) {
    const screen_layout& layout = current_layout();
    draw_ring_view_within(layout.ring, layout.ring_anchor, path_colour, focusing_colour, defocusing_colour,
                          marker_colour, distance);
}

void draw_ring_view_within(const layout_box& box, text_place anchor, int path_colour, int focusing_colour,
                           int defocusing_colour, int marker_colour, double distance) {
    clip = box;
    clipping = clip.x0 > 0 || clip.y0 > 0 || clip.x1 < static_cast<float>(screen_width) ||
               clip.y1 < static_cast<float>(screen_height);
    // An empty box: no room for the map on this screen.
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return;
    const int u = screen_width / 100;
    const double anchor_x = anchor.x + 0.5, anchor_y = anchor.y + 0.5;
    const float q = static_cast<float>(0.8 * u);

    double L = 0;
    for (int e = 0; e < lattice_count; e++) L += lattice_length[e];
    // A lattice with no length has no ring to draw and no place for the beam.
    if (!(L > 0)) return;
    const double D = std::fmod(distance, superperiod_count * L);

    double X = anchor_x - camera_x, Y = anchor_y - camera_y;
    double theta = -camera_angle;
    double r = D;
    bool beam_found = false;
    double bx = 0, by = 0;

    glBegin(GL_LINES);
    for (int period = 0; period < superperiod_count; period++) {
        for (int e = 0; e < lattice_count; e++) {
            const double l = lattice_length[e], rho = lattice_radius[e], k = lattice_k[e];
            const double ts = theta;

            if (r >= 0 && l > r) {
                if (rho == 0) {
                    bx = X - std::sin(ts) * r * u;
                    by = Y + std::cos(ts) * r * u;
                } else {
                    bx = X + (std::cos(ts + r / rho) - std::cos(ts)) * rho * u;
                    by = Y + (std::sin(ts + r / rho) - std::sin(ts)) * rho * u;
                }
                camera_x += bx - anchor_x;
                camera_y += by - anchor_y;
                camera_angle += 0.01 * ts;
                beam_found = true;
            }
            r -= l;

            const float fx = static_cast<float>(X), fy = static_cast<float>(Y);
            double end_x, end_y, end_theta = ts;
            set_colour(path_colour);
            if (rho == 0) {
                end_x = X - std::sin(ts) * l * u;
                end_y = Y + std::cos(ts) * l * u;
                emit_segment(fx, fy, end_x, end_y);
            } else {
                const float phi = static_cast<float>(l / rho);
                const float delta = static_cast<float>(1 / (u * rho));  // one pixel of arc
                const float limit = phi + delta;
                if (limit > delta) {
                    float px = fx, py = fy;
                    for (float a = delta; a < limit;) {
                        float nx = static_cast<float>(fx + (std::cos(ts + a) - std::cos(ts)) * rho * u);
                        float ny = static_cast<float>(fy + (std::sin(ts + a) - std::sin(ts)) * rho * u);
                        emit_segment(px, py, nx, ny);
                        px = nx, py = ny;
                        float next = a + delta;
                        if (next == a) break;  // the step vanished below the angle's precision
                        a = next;
                    }
                }
                end_theta = ts + phi;
                end_x = fx + (std::cos(ts + phi) - std::cos(ts)) * rho * u;
                end_y = fy + (std::sin(ts + phi) - std::sin(ts)) * rho * u;
            }

            if (k != 0) {
                set_colour(k > 0 ? focusing_colour : defocusing_colour);
                const double start_angle = static_cast<float>(ts);
                const double c0 = std::cos(start_angle), s0 = std::sin(start_angle);
                const double c1 = std::cos(end_theta), s1 = std::sin(end_theta);
                emit_box(fx, fy, c0, s0, end_x, end_y, c1, s1, q);
                emit_box(fx, fy, c0, s0, end_x, end_y, c1, s1, static_cast<float>(std::fabs(k) * u + q));
            }

            X = end_x;
            Y = end_y;
            theta = end_theta;
        }
    }
    glEnd();

    // A point far off any screen means the camera has lost the beam; drawing
    // it would only overflow the integer pixel position.
    const bool marker_inside = !clipping || (bx - 2 >= clip.x0 && bx + 2 < clip.x1 && by - 2 >= clip.y0 && by + 2 < clip.y1);
    if (beam_found && marker_inside && std::fabs(bx) < 1e9 && std::fabs(by) < 1e9)
        draw_marker(static_cast<int>(bx), static_cast<int>(by), marker_colour);
}
