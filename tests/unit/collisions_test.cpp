// Collisions: the luminosity of the reset beam, its floors and peak, the split
// for display, the products spawned per frame with their clamp and list bound,
// and the pairwise forces between products.
#include "app/collisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

#include "app/distributions.h"
#include "app/transport.h"

namespace {

// Follows the chain from a tracked beam to its luminosity, to a whole number of collisions, to
// products appended to a list, and then applies the pair forces to that list's raw array. Random
// numbers come from one shared generator, so a test that draws from it seeds it first. The
// expected values are worked out again here from the formulas, or by replaying the generator. This
// holder sets up a product list and frees its memory when the test ends.
struct product_list {
    growable_array list{};
    product_list() { init_collision_products(&list); }
    ~product_list() { std::free(list.data); }
    const collision_product& operator[](uint32_t i) const { return *array_at<collision_product>(&list, i); }
};

const double inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Luminosity, ResetBeamGivesAbout7e30AndNoProducts) {
    // The beam only points into these vectors, so they must outlive every call that uses it.
    std::vector<double> x(max_particles), y(max_particles), xp(max_particles), yp(max_particles),
        momentum(max_particles);
    beam_state beam{};
    beam.x = x.data(), beam.y = y.data(), beam.xp = xp.data(), beam.yp = yp.data();
    beam.momentum = momentum.data();
    reset_random(1);
    generate_beam(&beam, dist_reset);
    beam.count = max_particles;
    beam.step = 0;
    beam.peak_luminosity = 1e-6;
    track_step(&beam);
    // 0.05 * 0.05 / 6 is 4.17e-4 in each plane, and 3e27 / 4.17e-4 gives the 7.2e30 expected
    // below.
    EXPECT_NEAR(beam.mean_x2, 0.05 * 0.05 / 6, 0.2e-4);
    EXPECT_NEAR(beam.mean_y2, 0.05 * 0.05 / 6, 0.2e-4);

    update_luminosity(&beam);
    EXPECT_NEAR(beam.luminosity, 7.2e30, 0.3e30);
    EXPECT_EQ(beam.peak_luminosity, beam.luminosity);
    decimal_figure shown = decimal_split(beam.luminosity);
    EXPECT_EQ(shown.exponent, 30);
    EXPECT_NEAR(shown.mantissa, 7.2, 0.3);
    // One collision needs 1e33, so this beam is more than a hundred times too weak and the list
    // stays empty.
    EXPECT_EQ(collision_count(beam.luminosity), 0);
    product_list products;
    spawn_collisions(&products.list, collision_count(beam.luminosity));
    EXPECT_EQ(products.list.count, 0u);
}

TEST(Luminosity, FloorsPeakAndTheEmptyBeam) {
    beam_state beam{};
    beam.count = max_particles;
    beam.peak_luminosity = 1e-6;
    // A beam squeezed to nothing is floored at 1e-16 m^2 per plane.
    beam.mean_x2 = beam.mean_y2 = 0;
    // The divisor is the square root of the product of both mean squares: two floors of 1e-16 give
    // 1e-16, and 3e27 / 1e-16 is 3e43. Without the floor it would be zero.
    update_luminosity(&beam);
    EXPECT_DOUBLE_EQ(beam.luminosity, 3e43);

    beam.count = 5000;
    beam.mean_x2 = 1e-6;
    beam.mean_y2 = 4e-6;
    update_luminosity(&beam);
    // sqrt(1e-6 * 4e-6) is 2e-6, and 5000 particles bring the factor 0.5, so the result is 7.5e32.
    EXPECT_DOUBLE_EQ(beam.luminosity, 0.5 * 3e27 / 2e-6);
    EXPECT_DOUBLE_EQ(beam.peak_luminosity, 3e43);  // the peak never falls

    // The mean squares keep their earlier values, so the zero below comes from the count alone.
    beam.count = 0;
    update_luminosity(&beam);
    EXPECT_EQ(beam.luminosity, 0);
    EXPECT_DOUBLE_EQ(beam.peak_luminosity, 3e43);
    decimal_figure shown = decimal_split(beam.luminosity);
    EXPECT_EQ(shown.mantissa, 0);
    EXPECT_EQ(shown.exponent, 0);
}

// The mantissa lies from 1 up to but not including 10, so 1e33 must not come out as 10 and 32. The
// exponent rounds down, not towards zero: 0.5 is 5 and -1. Zero and infinity have no such form and
// give 0 and 0.
TEST(Luminosity, DecimalSplit) {
    const struct {
        double value, mantissa;
        int exponent;
    } cases[] = {{7.2e30, 7.2, 30}, {1e33, 1, 33}, {9.99e33, 9.99, 33}, {1e-6, 1, -6},
                 {3e43, 3, 43},     {0.5, 5, -1},  {0, 0, 0},           {inf, 0, 0}};
    for (const auto& c : cases) {
        decimal_figure shown = decimal_split(c.value);
        EXPECT_EQ(shown.exponent, c.exponent) << c.value;
        EXPECT_NEAR(shown.mantissa, c.mantissa, 1e-12) << c.value;
    }
}

// One collision per whole 1e33. The clamp has to come before the conversion, because turning a
// double beyond int's range into an int is undefined in C++; NaN counts as no collisions.
TEST(Collisions, CountPerFrameIsTruncatedAndClamped) {
    const struct {
        double luminosity;
        int k;
    } cases[] = {
        {0, 0},
        {std::nextafter(1e33, 0.0), 0},
        {1e33, 1},
        {2.9999e33, 2},
        {3e34, 30},
        {3e43, max_collisions_per_frame},  // the formula's ceiling would overflow an int
        {1e300, max_collisions_per_frame},
        {inf, max_collisions_per_frame},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(collision_count(c.luminosity), c.k) << c.luminosity;
    // Three products per collision, so even a full frame fits into an empty list.
    EXPECT_LE(3 * max_collisions_per_frame, static_cast<int>(max_collision_products));
}

TEST(Collisions, OneUnitSpawnsThreeProductsColoured021) {
    product_list products;
    const uint32_t seed = 4242;
    reset_random(seed);
    spawn_collisions(&products.list, collision_count(1e33));
    ASSERT_EQ(products.list.count, 3u);

    uint32_t state = seed;
    // Replays the generator: each draw advances the state modulo 2^32 and yields 15 bits. The
    // first draw supplies the fraction and the second the whole part, so a pair lies from 0 to
    // just under 32768.
    auto pair = [&state] {
        double v[2];
        for (double& d : v) {
            state = state * 214013u + 2531011u;
            d = (state >> 16) & 0x7FFF;
        }
        return v[0] / 32768 + v[1];
    };
    const int colours[] = {0, 2, 1};
    for (uint32_t i = 0; i < 3; i++) {
        // The radius must be drawn before the angle to match the order of spawning. The 1e-20
        // keeps the logarithm finite when both draws are 0.
        double r = std::sqrt(2 * std::fabs(std::log(pair() / 32768 + 1e-20)));
        double theta = pair() * (2 * std::numbers::pi / 32768);
        EXPECT_NEAR(products[i].x, 10 * r * std::cos(theta), 1e-12);
        EXPECT_NEAR(products[i].y, 10 * r * std::sin(theta), 1e-12);
        EXPECT_EQ(products[i].vx, 0);
        EXPECT_EQ(products[i].vy, 0);
        EXPECT_EQ(products[i].colour, colours[i]);
    }
    // Equal only if spawning advanced the generator as the replay did, by four draws per product,
    // twelve in all.
    EXPECT_EQ(random_state(), state);

    spawn_collisions(&products.list, 0);
    spawn_collisions(&products.list, -4);
    EXPECT_EQ(products.list.count, 3u);
}

TEST(Collisions, TheListStopsGrowingAtItsBound) {
    product_list products;
    for (int frame = 0; frame < 10; frame++) spawn_collisions(&products.list, collision_count(3e43));
    EXPECT_EQ(products.list.count, max_collision_products);
    // Appends resume once products have left.
    array_remove(&products.list, 0);
    // One place is free but a collision brings three products, so the bound must hold within a
    // collision, not just between collisions.
    spawn_collisions(&products.list, 1);
    EXPECT_EQ(products.list.count, max_collision_products);

    // Whatever k a caller passes, the list fills to its bound and no further.
    product_list fresh;
    // Three times this count would overflow an int.
    spawn_collisions(&fresh.list, std::numeric_limits<int>::max());
    EXPECT_EQ(fresh.list.count, max_collision_products);
}

TEST(Interaction, PairForcesByDistanceAndColour) {
    struct pair_case {
        const char* what;
        double separation;
        int colour_i, colour_j;
        double f, q;
    };
    // The strength f is 1 / r up to 50 px and 50 / r^2 beyond; both give 0.02 at 50, so there is
    // no jump. The factor q is -2/3 for like colours and 1/3 for unlike ones.
    const pair_case cases[] = {
        {"like colours at 10 px repel", 10, 0, 0, 0.1, -2.0 / 3},
        {"unlike colours at 10 px attract", 10, 1, 2, 0.1, 1.0 / 3},
        {"exactly 50 px", 50, 0, 1, 0.02, 1.0 / 3},
        {"beyond 50 px", 80, 2, 1, 50.0 / 6400, 1.0 / 3},
        {"short range", 0.5, 0, 1, 2, 1.0 / 3},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.what);
        collision_product p[2] = {{0, 3, 0, 0, c.colour_j}, {c.separation, 3, 0.5, 0, c.colour_i}};
        const double d = 0.7;
        interact_collision_products(p, 2, d);
        // i = 1, j = 0: dx = x_j - x_i = -separation.
        double r2 = c.separation * c.separation;
        // The second term repels at short range whatever the colours: at 0.5 px it is 16 against
        // an attraction of 2/3, so a is about -15.3. At 10 px it is only 0.0001.
        double a = c.q * c.f - 1 / (r2 * r2);
        EXPECT_NEAR(p[1].vx, 0.5 + a * -c.separation * d, 1e-12);
        // The equal and opposite push; this product started at rest, the other with 0.5.
        EXPECT_NEAR(p[0].vx, -a * -c.separation * d, 1e-12);
        EXPECT_EQ(p[0].vy, 0);
        EXPECT_EQ(p[1].vy, 0);
        EXPECT_EQ(p[0].x, 0);  // moving is the view's job
    }
}

TEST(Interaction, MomentumIsConservedAndDegenerateCasesAreHarmless) {
    product_list products;
    reset_random(99);
    spawn_collisions(&products.list, 20);
    auto* p = static_cast<collision_product*>(products.list.data);
    // A distance of zero would divide by zero in the force, and the resulting infinity or NaN
    // would spread to the sums below.
    p[7].x = p[3].x;  // two products at the same position
    p[7].y = p[3].y;
    interact_collision_products(p, products.list.count, 0.3);
    double sum_vx = 0, sum_vy = 0, largest = 0;
    for (uint32_t i = 0; i < products.list.count; i++) {
        ASSERT_TRUE(std::isfinite(p[i].vx) && std::isfinite(p[i].vy)) << i;
        sum_vx += p[i].vx;
        sum_vy += p[i].vy;
        largest = std::fmax(largest, std::fabs(p[i].vx));
    }
    EXPECT_GT(largest, 0);
    // All products start at rest, so opposite pushes must cancel. The tolerance scales with the
    // largest velocity, as rounding errors do.
    EXPECT_NEAR(sum_vx, 0, 1e-9 * largest);
    EXPECT_NEAR(sum_vy, 0, 1e-9 * largest);

    // One product alone, or no time passing, changes nothing.
    collision_product single{5, 5, 1, 2, 0};
    interact_collision_products(&single, 1, 1.0);
    EXPECT_EQ(single.vx, 1);
    EXPECT_EQ(single.vy, 2);
    collision_product still[2] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 1}};
    interact_collision_products(still, 2, 0.0);
    EXPECT_EQ(still[0].vx, 0);
    EXPECT_EQ(still[1].vy, 0);
    // With a count of 0 there is no pair to visit, so the null array must not be read.
    interact_collision_products(nullptr, 0, 1.0);
}
