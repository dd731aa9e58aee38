// The ring view: every element of every superperiod drawn to scale as lines
// and one-pixel arc steps, quadrupoles as nested boxes that widen with their
// strength, and a diamond where the beam is. The map follows the beam through
// a camera that lives for the whole run: the beam's point is pulled to a fixed
// anchor and the map turns slowly until the beam's element heads down the screen.
#include "ring_view.h"

#include <cmath>

#include "app/lattice.h"
#include "app/views/lines.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/window.h"

// Pixels between the anchor and the start of the map's path, and the map's
// rotation; never reset, so leaving lattice mode and coming back resumes here.
static double camera_x = 0;
static double camera_y = 0;
static double camera_angle = 0;

// One quadrupole box as four lines: the entrance edge across the path at p0,
// one side, the exit edge across the path at p1, the other side; half-width h.
static void emit_box(float p0x, float p0y, double c0, double s0, double p1x, double p1y, double c1, double s1,
                     double h) {
    double ax = p0x - h * c0, ay = p0y - h * s0, bx = p0x + h * c0, by = p0y + h * s0;
    double cx = p1x + h * c1, cy = p1y + h * s1, dx = p1x - h * c1, dy = p1y - h * s1;
    const double corners[5][2] = {{ax, ay}, {bx, by}, {cx, cy}, {dx, dy}, {ax, ay}};
    for (int i = 0; i < 4; i++) {
        glVertex2d(corners[i][0], corners[i][1]);
        glVertex2d(corners[i + 1][0], corners[i + 1][1]);
    }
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
    const int u = screen_width / 100;
    const double anchor_x = screen_width / 4 + 0.5, anchor_y = screen_height / 3 + 0.5;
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
                glVertex2f(fx, fy);
                glVertex2d(end_x, end_y);
            } else {
                const float phi = static_cast<float>(l / rho);
                const float delta = static_cast<float>(1 / (u * rho));  // one pixel of arc
                const float limit = phi + delta;
                if (limit > delta) {
                    float px = fx, py = fy;
                    for (float a = delta; a < limit;) {
                        float nx = static_cast<float>(fx + (std::cos(ts + a) - std::cos(ts)) * rho * u);
                        float ny = static_cast<float>(fy + (std::sin(ts + a) - std::sin(ts)) * rho * u);
                        glVertex2f(px, py);
                        glVertex2f(nx, ny);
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
    if (beam_found && std::fabs(bx) < 1e9 && std::fabs(by) < 1e9)
        draw_marker(static_cast<int>(bx), static_cast<int>(by), marker_colour);
}
