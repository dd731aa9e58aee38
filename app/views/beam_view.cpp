// The beam view: the pipe aperture, every live particle with its trail (as a
// point or a luminous sprite, coloured by momentum when the beam has a spread),
// the ring round the highlighted particle, the sprite texture itself, and the
// collision products, which this view moves, lets interact, draws and drops
// once they leave the screen.
#include "beam_view.h"

#include <cmath>

#include "app/collisions.h"
#include "app/views/layout.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/texture.h"
#include "support/gfx_opengl/window.h"

int view_centre_x;
int view_centre_y;
double view_scale;
double view_aspect;

void follow_screen_shape() {
    static int width = -1, height = -1;
    if (screen_width < 1 || (screen_width == width && screen_height == height)) return;
    width = screen_width;
    height = screen_height;
    view_aspect = screen_width * 0.15 / screen_height;
}

// The single-precision steps are part of the picture: they decide the exact
// texel values, so they are kept where they are.
void make_sprite_image(uint8_t image[sprite_image_bytes]) {
    uint8_t* texel = image;
    for (int j = 0; j < sprite_size; ++j) {
        for (int i = 0; i < sprite_size; ++i, texel += 3) {
            float dx = static_cast<float>(i) - 16.0f;
            float dy = static_cast<float>(j) - 16.0f;
            double r = std::sqrt(static_cast<double>(dx) * dx + 1e-6 + static_cast<double>(dy) * dy);
            float angle = static_cast<float>(std::atan2(static_cast<double>(dy), dx + 1e-6));
            double t = std::tan(static_cast<double>(angle * 6.0f));
            float u = static_cast<float>(r * 0.0625);
            uint8_t value = 0;
            if (u < 1.0f) {
                double a = std::fmin(std::fabs(t), 0.5);
                float f = static_cast<float>(a + 0.5);
                double v = std::fmin((0.05 / u - 0.05) * f, 1.0);
                value = static_cast<uint8_t>(static_cast<int>(v * 255));
            }
            texel[0] = texel[1] = texel[2] = value;
        }
    }
}

unsigned make_sprite_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    uint8_t image[sprite_image_bytes] = {};
    make_sprite_image(image);
    glGetError();  // a stale error must not be taken for the upload's
    glTexImage2D(GL_TEXTURE_2D, 0, 3, sprite_size, sprite_size, 0, GL_RGB, GL_UNSIGNED_BYTE, image);
    generate_mipmaps(GL_TEXTURE_2D);
    return name;
}

// Dark red through red, yellow, green, cyan and blue to dark blue over the
// momentum band of the spread; the nominal momentum sits at green.
void momentum_colour(double p, double spread, uint8_t rgb[3]) {
    double lo = 0.999 - 0.9 * spread;
    double hi = 0.9 * spread + 1.001;
    double v = (p - lo) * (4 / (hi - lo));
    int red, green, blue;
    if (v < 0) {
        red = static_cast<int>(255.9 / (1 - v)), green = 0, blue = 0;
    } else if (v > 4) {
        red = 0, green = 0, blue = static_cast<int>(255.9 / (v - 3));
    } else if (v < 1) {
        red = 255, green = static_cast<int>(v * 255.9), blue = 0;
    } else if (v < 2) {
        red = 255 - static_cast<int>((v - 1) * 255.9), green = 255, blue = 0;
    } else if (v < 3) {
        red = 0, green = 255, blue = static_cast<int>((v - 2) * 255.9);
    } else {
        red = 0, green = 255 - static_cast<int>((v - 3) * 255.9), blue = 255;
    }
    int colour = red << 16 | green << 8 | blue;
    rgb[0] = static_cast<uint8_t>(colour >> 16);
    rgb[1] = static_cast<uint8_t>(colour >> 8);
    rgb[2] = static_cast<uint8_t>(colour);
}

constexpr double rim_angle_step = 0.06283185307179587;  // 2 pi / 100
constexpr int rim_vertices = 101;                       // the last closes the circle

void draw_aperture(float centre_y, float radius, float scale) {
    float rim = static_cast<float>(static_cast<double>(radius) * scale);
    float wall = static_cast<float>(static_cast<double>(rim) * 1.02);
    float cx = static_cast<float>(view_centre_x);
    double cy = centre_y;

    glBegin(GL_TRIANGLE_FAN);
    glColor3f(0.0f, 0.0f, 0.0f);
    glVertex2f(cx, centre_y);
    glColor3f(0.15f, 0.15f, 0.15f);
    for (int k = 0; k < rim_vertices; ++k) {
        double a = static_cast<float>(k * rim_angle_step);
        glVertex2f(static_cast<float>(rim * std::cos(a) + cx), static_cast<float>(rim * std::sin(a) + cy));
    }
    glEnd();

    glBegin(GL_QUAD_STRIP);
    glColor3f(0.5f, 0.5f, 0.5f);
    for (int k = 0; k < rim_vertices; ++k) {
        double a = static_cast<float>(k * rim_angle_step);
        double c = std::cos(a), s = std::sin(a);
        glVertex2f(static_cast<float>(rim * c + cx), static_cast<float>(rim * s + cy));
        glVertex2f(static_cast<float>(wall * c + cx), static_cast<float>(wall * s + cy));
    }
    glEnd();
}

// A textured quad of the given half-size centred on (sx, sy); at half-size 16
// every sprite texel covers one pixel.
static void emit_sprite_quad(float sx, float sy, float half) {
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(sx - half, sy - half);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(sx - half, sy + half);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(sx + half, sy + half);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(sx + half, sy - half);
}

// Luminous drawing adds light: overlapping sprites brighten toward white.
static void begin_luminous_quads(unsigned texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    glBegin(GL_QUADS);
}

static void end_luminous_quads() {
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

static void set_particle_colour(const beam_state* beam, int i) {
    uint8_t rgb[3];
    momentum_colour(beam->momentum[i], beam->momentum_spread, rgb);
    glColor3ub(rgb[0], rgb[1], rgb[2]);
}

const ring_offset* highlight_ring() {
    static ring_offset ring[highlight_ring_points];
    static bool made = false;
    if (!made) {
        float a = 0.0f;
        for (ring_offset& o : ring) {
            double angle = a;
            o = {static_cast<float>(5 * std::cos(angle)), static_cast<float>(5 * std::sin(angle))};
            a = static_cast<float>(a + 0.1);
        }
        made = true;
    }
    return ring;
}

void draw_beam_view(const beam_state* beam, unsigned sprite_texture) {
    const double cx = view_centre_x, cy = view_centre_y, scale = view_scale;
    const bool coloured = beam->momentum_spread > 0;
    const double* x = beam->x;
    const double* y = beam->y;

    // Trails: back to where each particle was two steps ago, in a straight line.
    const double trail = 2 * beam->step;
    glBegin(GL_LINES);
    glColor3ub(255, 255, 255);
    for (int i = beam->count - 1; i >= 0; --i) {
        if (coloured) set_particle_colour(beam, i);
        glVertex2d(cx + x[i] * scale, cy + y[i] * scale);
        glVertex2d(cx + (x[i] - beam->xp[i] * trail) * scale, cy + (y[i] - beam->yp[i] * trail) * scale);
    }
    glEnd();

    const bool sprites = beam->luminous_particles_on;
    if (sprites)
        begin_luminous_quads(sprite_texture);
    else
        glBegin(GL_POINTS);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int i = beam->count - 1; i >= 0; --i) {
        if (coloured) set_particle_colour(beam, i);
        if (sprites)
            emit_sprite_quad(static_cast<float>(cx + x[i] * scale), static_cast<float>(cy + y[i] * scale), 16.0f);
        else
            glVertex2d(cx + x[i] * scale, cy + y[i] * scale);
    }
    if (sprites)
        end_luminous_quads();
    else
        glEnd();

    if (beam->highlight_on) {
        // One step behind particle 0, so the ring trails it a little.
        double hx = cx + (x[0] - beam->xp[0] * beam->step) * scale;
        double hy = cy + (y[0] - beam->yp[0] * beam->step) * scale;
        glBegin(GL_POINTS);
        glColor3f(1.0f, 0.0f, 1.0f);
        const ring_offset* ring = highlight_ring();
        for (int k = 0; k < highlight_ring_points; ++k) glVertex2d(hx + ring[k].dx, hy + ring[k].dy);
        glEnd();
    }
}

constexpr uint8_t collision_colours[3][3] = {{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}};

static double previous_collision_time = -1;  // negative: no call yet

void draw_collision_products(growable_array* list) {
    // Built on first use; it holds the same image as the particles' texture.
    static unsigned texture = 0;
    if (!texture) texture = make_sprite_texture();

    if (previous_collision_time < 0) previous_collision_time = get_time();
    double now = get_time();
    double d = (now - previous_collision_time) * 10;  // tenths of a second
    previous_collision_time = now;

    uint32_t n = list->count;
    interact_collision_products(static_cast<collision_product*>(list->data), n, d);

    const int half_width = screen_width / 2, half_height = screen_height / 2;
    const text_place centre = collision_centre();
    // Removal may shrink the storage; the alias keeps this copy pointing at it.
    void* data = list->data;
    list->alias = &data;
    begin_luminous_quads(texture);
    for (uint32_t i = n; i-- > 0;) {
        collision_product* p = static_cast<collision_product*>(data) + i;
        p->x += p->vx * d;
        p->y += p->vy * d;
        if (std::fabs(p->x) > half_width || std::fabs(p->y) > half_height) {
            // The last record moves into this slot; it was handled already.
            array_remove(list, i);
            continue;
        }
        float sx = static_cast<float>(centre.x + p->x);
        float sy = static_cast<float>(centre.y - p->y);
        const uint8_t* colour = collision_colours[p->colour];
        glColor3ub(colour[0], colour[1], colour[2]);
        emit_sprite_quad(sx, sy, 28.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        emit_sprite_quad(sx, sy, 14.0f);
    }
    end_luminous_quads();
    list->alias = nullptr;
}
