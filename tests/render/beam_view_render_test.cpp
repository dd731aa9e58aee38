// The beam view drawn with real OpenGL and read back: aperture, points,
// trails, sprites, momentum colours, the highlight ring and the collision
// products with their motion and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/collisions.h"
#include "app/views/beam_view.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr int width = 640, height = 480;

struct rgb {
    int r, g, b;
};

struct frame {
    std::vector<uint8_t> pixels;
    // Screen coordinates: y grows downward from the top row.
    rgb at(int x, int y) const {
        const uint8_t* p = &pixels[static_cast<size_t>(((height - 1 - y) * width + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

frame read_frame() {
    glFinish();
    frame f;
    f.pixels.resize(static_cast<size_t>(width) * height * 3);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, f.pixels.data());
    return f;
}

bool lit(rgb c) { return c.r + c.g + c.b > 0; }
bool white(rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

int count_lit(const frame& f) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += lit(f.at(x, y));
    return n;
}

struct gl_window : ::testing::Test {
    static void SetUpTestSuite() {
        use_headless_display();
        override_display_size(width, height);
        ASSERT_EQ(open_window("test", nullptr), window_step::ready);
        ASSERT_EQ(screen_width, width);
        ASSERT_EQ(screen_height, height);
    }
    void SetUp() override {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view_centre_x = width / 2;
        view_centre_y = height / 2;
        view_scale = 1000;  // one pixel per millimetre
    }
};

// A beam with room for every particle; all at rest at the centre, momentum 1.
struct beam_fixture : gl_window {
    std::vector<double> x, y, xp, yp, momentum;
    beam_state beam{};
    unsigned sprite = 0;
    void SetUp() override {
        gl_window::SetUp();
        for (auto* a : {&x, &y, &xp, &yp}) a->assign(max_particles, 0.0);
        momentum.assign(max_particles, 1.0);
        beam.x = x.data(), beam.y = y.data(), beam.xp = xp.data(), beam.yp = yp.data();
        beam.momentum = momentum.data();
        beam.step = 0.01;
        static unsigned texture = make_sprite_texture();
        sprite = texture;
    }
    // Places particle i so that it lands on screen pixel (px, py).
    void place(size_t i, int px, int py) {
        x[i] = (px + 0.5 - view_centre_x) / view_scale;
        y[i] = (py + 0.5 - view_centre_y) / view_scale;
    }
};

using aperture = gl_window;

TEST_F(aperture, wall_is_grey_at_radius_r_and_the_disc_darkens_to_the_centre) {
    // 0.07 m at 2000 px/m: the wall runs from 140 to 142.8 pixels.
    const int cx = width / 2, cy = 200;
    draw_aperture(static_cast<float>(cy), 0.07f, 2000.0f);
    frame f = read_frame();

    const int wall[][2] = {{cx + 141, cy}, {cx - 142, cy}, {cx, cy + 141}, {cx, cy - 142}, {cx + 100, cy + 99}};
    for (const auto& p : wall) {
        rgb c = f.at(p[0], p[1]);
        EXPECT_NEAR(c.r, 128, 1) << p[0] << "," << p[1];
        EXPECT_TRUE(c.r == c.g && c.g == c.b);
    }
    // Outside the wall nothing is drawn; the vertical centre is cy, not the screen's.
    for (const auto& p : std::vector<std::array<int, 2>>{{cx + 146, cy}, {cx, cy + 146}, {cx, cy - 146}, {5, 5}})
        EXPECT_FALSE(lit(f.at(p[0], p[1]))) << p[0] << "," << p[1];

    // Smooth shading from black at the centre to 0.15 grey at the rim.
    EXPECT_LE(f.at(cx, cy).r, 1);
    int previous = -1;
    for (int r = 20; r <= 135; r += 23) {
        int value = f.at(cx + r, cy + 1).r;
        EXPECT_NEAR(value, 0.15 * 255 * r / 140, 2.5) << "radius " << r;
        EXPECT_GT(value, previous);
        previous = value;
    }
}

using beam_view = beam_fixture;

TEST_F(beam_view, particle_is_a_white_point_where_the_geometry_puts_it) {
    // 10.5 mm right of and 20.5 mm above the view centre.
    x[0] = 0.0105, y[0] = -0.0205;
    beam.count = 1;
    momentum[0] = 0.9;  // would be coloured; without a spread it stays white
    draw_beam_view(&beam, sprite);
    frame f = read_frame();
    EXPECT_TRUE(white(f.at(330, 219)));
    EXPECT_EQ(count_lit(f), 1);  // at rest: the trail has no length
}

TEST_F(beam_view, trail_reaches_back_two_steps) {
    place(0, 330, 219);
    xp[0] = 1.0;  // 10 mm a step to the right: the trail reaches 20 pixels left
    beam.count = 1;
    draw_beam_view(&beam, sprite);
    frame f = read_frame();
    for (int px = 312; px <= 330; ++px) EXPECT_TRUE(white(f.at(px, 219))) << px;
    EXPECT_FALSE(lit(f.at(308, 219)));
    EXPECT_FALSE(lit(f.at(332, 219)));
    EXPECT_FALSE(lit(f.at(320, 218)));
    EXPECT_FALSE(lit(f.at(320, 220)));
}

TEST_F(beam_view, no_live_particles_draw_nothing) {
    place(0, 100, 100);
    beam.count = 0;
    draw_beam_view(&beam, sprite);
    EXPECT_EQ(count_lit(read_frame()), 0);
}

TEST_F(beam_view, spread_colours_points_and_trails_by_momentum) {
    beam.momentum_spread = 0.15;
    struct {
        double p;
        rgb colour;
    } cases[] = {{0.864, {255, 0, 0}}, {1.0, {0, 255, 0}}, {1.136, {0, 0, 255}}, {0.5, {40, 0, 0}}};
    int n = 0;
    for (const auto& c : cases) {
        const auto i = static_cast<size_t>(n);
        place(i, 100 + 100 * n, 300);
        yp[i] = 0.5;  // trails reach 10 pixels up
        momentum[i] = c.p;
        ++n;
    }
    beam.count = n;
    draw_beam_view(&beam, sprite);
    frame f = read_frame();
    for (int i = 0; i < n; ++i) {
        for (int py : {300, 295}) {  // the point, then a pixel of its trail
            rgb got = f.at(100 + 100 * i, py);
            EXPECT_EQ(got.r, cases[i].colour.r) << "p " << cases[i].p << " row " << py;
            EXPECT_EQ(got.g, cases[i].colour.g) << "p " << cases[i].p << " row " << py;
            EXPECT_EQ(got.b, cases[i].colour.b) << "p " << cases[i].p << " row " << py;
        }
    }
}

TEST_F(beam_view, sprite_is_the_glow_one_texel_per_pixel_and_overlaps_add_light) {
    beam.luminous_particles_on = true;
    beam.count = 1;  // at the view centre, (320, 240)
    draw_beam_view(&beam, sprite);
    frame one = read_frame();
    EXPECT_NEAR(one.at(320, 240).r, 255, 2);
    EXPECT_NEAR(one.at(321, 240).r, 95, 2);
    EXPECT_NEAR(one.at(321, 241).r, 131, 2);
    EXPECT_NEAR(one.at(319, 239).r, 131, 2);
    EXPECT_FALSE(lit(one.at(320 + 17, 240)));
    EXPECT_FALSE(lit(one.at(320, 240 - 17)));

    // A second sprite on the first: 131 + 131 x (1 - 131/255) = 194.7.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beam.count = 2;
    draw_beam_view(&beam, sprite);
    frame two = read_frame();
    EXPECT_NEAR(two.at(321, 241).r, 195, 3);
    EXPECT_NEAR(two.at(320, 240).r, 255, 2);
}

TEST_F(beam_view, sprite_takes_the_momentum_colour) {
    beam.luminous_particles_on = true;
    beam.momentum_spread = 0.15;
    momentum[0] = 1.136;
    beam.count = 1;
    draw_beam_view(&beam, sprite);
    rgb centre = read_frame().at(320, 240);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(centre.g, 0);
    EXPECT_NEAR(centre.b, 255, 2);
}

TEST_F(beam_view, highlight_ring_circles_particle_zero_one_step_behind) {
    place(0, 340, 240);
    xp[0] = 1.0;  // one step is 10 pixels: the ring centre is (330.5, 240.5)
    beam.count = 1;
    beam.highlight_on = true;
    draw_beam_view(&beam, sprite);
    frame f = read_frame();
    int ring = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            rgb c = f.at(px, py);
            if (!(c.r == 255 && c.g == 0 && c.b == 255)) continue;
            ++ring;
            double r = std::hypot(px + 0.5 - 330.5, py + 0.5 - 240.5);
            EXPECT_NEAR(r, 5, 1.5) << px << "," << py;
        }
    EXPECT_GE(ring, 20);
    EXPECT_TRUE(white(f.at(340, 240)));  // the particle itself is not covered

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beam.highlight_on = false;
    draw_beam_view(&beam, sprite);
    frame plain = read_frame();
    for (int py = 230; py < 250; ++py)
        for (int px = 320; px < 345; ++px) {
            rgb c = plain.at(px, py);
            EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << px << "," << py;
        }
}

// ---- collision products --------------------------------------------------

double fake_now = 1000.0;
double fake_clock() { return fake_now; }
bool collision_pass_done = false;

struct collision_products : gl_window {
    double (*saved_clock)() = nullptr;
    growable_array list{};
    void SetUp() override {
        gl_window::SetUp();
        saved_clock = get_time;
        get_time = fake_clock;
        init_collision_products(&list);
    }
    void TearDown() override { get_time = saved_clock; }
    void add(double px, double py, double vx, double vy, int colour) {
        collision_product p{px, py, vx, vy, colour};
        array_append(&list, &p);
    }
    collision_product& product(uint32_t i) { return array_at<collision_product>(&list, i)[0]; }
    // One pass with the clock moved on by tenths tenths of a second.
    void pass(double tenths) {
        fake_now += tenths / 10;
        draw_collision_products(&list);
        collision_pass_done = true;
    }
};

// Must be the first pass of the process: the previous-call time starts unset.
TEST_F(collision_products, first_pass_moves_nothing_and_a_lone_product_keeps_its_velocity) {
    ASSERT_FALSE(collision_pass_done);
    add(10, 20, 5, -3, 0);
    pass(7);  // however long ago the clock started, the first pass sees d = 0
    EXPECT_EQ(product(0).x, 10);
    EXPECT_EQ(product(0).y, 20);

    pass(2);
    EXPECT_NEAR(product(0).x, 20, 1e-9);
    EXPECT_NEAR(product(0).y, 14, 1e-9);
    EXPECT_EQ(product(0).vx, 5);
    EXPECT_EQ(product(0).vy, -3);
    EXPECT_EQ(list.alias, nullptr);
}

TEST_F(collision_products, products_are_coloured_halos_round_white_cores) {
    pass(0);
    struct {
        double x, y;
        int colour;
    } cases[] = {{0, 0, 0}, {100, 50, 1}, {-100, -50, 2}};
    for (const auto& c : cases) add(c.x, c.y, 0, 0, c.colour);
    pass(0);
    frame f = read_frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour);
        // y is upward: the product at y = 50 is drawn 50 rows above the centre.
        int sx = width / 2 + static_cast<int>(c.x), sy = height / 2 - static_cast<int>(c.y);
        rgb core = f.at(sx, sy);
        EXPECT_GE(std::min({core.r, core.g, core.b}), 200);
        // Off the spokes, between the core's and the halo's reach: only the halo's colour.
        int halo[3] = {};
        rgb h = f.at(sx + 12, sy + 12);
        halo[0] = h.r, halo[1] = h.g, halo[2] = h.b;
        for (int ch = 0; ch < 3; ++ch) {
            if (ch == c.colour) {
                EXPECT_GE(halo[ch], 4);
            } else {
                EXPECT_EQ(halo[ch], 0);
            }
        }
        // Inside both: the halo's colour outweighs the core's white.
        rgb inner = f.at(sx + 7, sy + 7);
        int in[3] = {inner.r, inner.g, inner.b};
        for (int ch = 0; ch < 3; ++ch) {
            if (ch != c.colour) {
                EXPECT_GT(in[c.colour], in[ch] + 10);
            }
        }
    }
}

TEST_F(collision_products, product_on_the_half_width_stays_and_one_pixel_beyond_goes) {
    pass(0);
    struct {
        double x, y;
        bool stays;
    } cases[] = {
        {320, 0, true}, {321, 0, false}, {-320, 0, true}, {-321, 0, false},
        {0, 240, true}, {0, 241, false}, {0, -240, true}, {0, -241, false},
        {320, 240, true},
    };
    for (const auto& c : cases) {
        array_clear(&list);
        add(c.x, c.y, 0, 0, 1);
        pass(0);
        EXPECT_EQ(list.count, c.stays ? 1u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(collision_products, removal_that_shrinks_the_storage_is_followed_by_the_pass) {
    pass(0);
    // Two products on screen at the front, ten off screen behind them: removing
    // the ten shrinks the storage three times before the two are moved.
    add(-200, 0, 1000, 0, 0);
    add(200, 0, 0, -1000, 2);
    for (int k = 0; k < 10; ++k) add(1000 + k, 0, 0, 0, k % 3);
    ASSERT_EQ(list.capacity, 13u);
    pass(0.01);  // 10 pixels at 1000 pixels per tenth
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.capacity, 2u);
    EXPECT_EQ(list.alias, nullptr);
    EXPECT_NEAR(product(0).x, -190, 1e-3);
    EXPECT_NEAR(product(0).y, 0, 1e-3);
    EXPECT_NEAR(product(1).x, 200, 1e-3);
    EXPECT_NEAR(product(1).y, -10, 1e-3);
}

TEST_F(collision_products, like_colours_repel_and_unlike_attract) {
    pass(0);
    add(-30, 0, 0, 0, 0);
    add(30, 0, 0, 0, 0);
    add(-30, 100, 0, 0, 1);
    add(30, 100, 0, 0, 2);
    pass(0.1);
    EXPECT_LT(product(0).vx, 0);
    EXPECT_GT(product(1).vx, 0);
    EXPECT_GT(product(2).vx, 0);
    EXPECT_LT(product(3).vx, 0);
}

}  // namespace
