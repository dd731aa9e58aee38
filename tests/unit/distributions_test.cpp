// Beam generation: the generator's sequence, the deviates, the first particles
// of every distribution against values worked out here from the generator's
// formula, the bounds each beam keeps, the choice of beam and the spread.
#include "app/distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstring>
#include <vector>

#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/internal.h"

namespace {

// The generator written out again, so expected values do not come from the code under test.
struct reference_generator {
    uint32_t state;
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. Bits 16 to 30 form the
    // result: from state 1 the next state is 2745024, and 2745024 >> 16 gives 41.
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    // The first draw is the fraction and the second the whole part, so the result runs from 0 to
    // 32768 - 1/32768. Separate statements fix the order; two calls inside one expression could
    // run in either order.
    double pair() {
        double a = next();
        double b = next();
        return a / 32768.0 + b;
    }
    double pm1() { return pair() / 16384.0 - 1; }
    double unit() { return pair() / 32768.0; }
    double angle() { return pair() * (2 * std::numbers::pi / 32768.0); }
    // Adding 1e-20 keeps the logarithm finite when unit() returns 0. That case gives the largest
    // radius, sqrt(2 * 46.05), about 9.6.
    double radius() { return std::sqrt(2 * std::fabs(std::log(unit() + 1e-20))); }
};

struct particle {
    double x, y, xp, yp, p;
};

// Owns the arrays that beam points into. The vectors must not be resized, and a copy of this
// struct would still point at the original's arrays.
struct beam_storage {
    std::vector<double> x, y, xp, yp, momentum;
    beam_state beam{};
    // The fill value 7 lies far outside what the tests accept, so a particle that was not written
    // shows up as a failure.
    beam_storage()
        : x(max_particles, 7), y(max_particles, 7), xp(max_particles, 7), yp(max_particles, 7),
          momentum(max_particles, 7) {
        beam.x = x.data();
        beam.y = y.data();
        beam.xp = xp.data();
        beam.yp = yp.data();
        beam.momentum = momentum.data();
    }
    particle at(size_t i) const { return {x[i], y[i], xp[i], yp[i], momentum[i]}; }
};

// Clears both tables, because a press is judged from the current and the previous state together.
// sizeof covers a whole table only because these functions return references to arrays.
void clear_keys() {
    std::memset(key_state(), 0, sizeof key_state());
    std::memset(prev_key_state(), 0, sizeof prev_key_state());
}

constexpr uint32_t seed = 12345;

}  // namespace

TEST(Generator, StartsAtOneAndFollowsTheRuntimeSequence) {
    reset_random(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(random_15(), value);
    reference_generator ref{1};
    for (int i = 0; i < 10; i++) ref.next();
    // The outputs show only 15 bits of the state, so comparing the state itself also checks the
    // hidden bits and the number of draws taken.
    EXPECT_EQ(random_state(), ref.state);
}

TEST(Generator, DeviatesTakeTwoDrawsInOrder) {
    reset_random(seed);
    reference_generator ref{seed};
    for (int i = 0; i < 200; i++) {
        // Exact comparison works here because these deviates only scale by powers of two and
        // subtract 1, which a double holds without rounding. The angle and radius involve pi, log
        // and sqrt, so they get a tolerance.
        EXPECT_EQ(uniform_pm1(), ref.pm1());
        EXPECT_EQ(uniform_01(), ref.unit());
        EXPECT_NEAR(random_angle(), ref.angle(), 1e-15);
        EXPECT_NEAR(gaussian_radius(), ref.radius(), 1e-14);
    }
    EXPECT_EQ(random_state(), ref.state);

    for (int i = 0; i < 100000; i++) {
        double u = uniform_pm1(), v = uniform_01(), t = random_angle();
        ASSERT_GE(u, -1.0);
        ASSERT_LT(u, 1.0);
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        ASSERT_GE(t, 0.0);
        ASSERT_LT(t, 2 * std::numbers::pi);
    }
}

TEST(Distributions, FirstParticlesMatchTheDrawOrder) {
    struct kind_case {
        beam_kind kind;
        bool lattice;
        // The scales go plane by plane, sx, sxp, sy, syp, unlike the x, y, xp, yp order of
        // particle.
        double sx, sxp, sy, syp;
    };
    const kind_case cases[] = {
        {dist_parallel, false, 0.04, 1 / 75.0, 0.04, 1 / 75.0},
        {dist_kv, false, 0.04, 1 / 75.0, 0.04, 1 / 75.0},
        {dist_waterbag, false, 0.04, 1 / 75.0, 0.04, 1 / 75.0},
        {dist_gaussian, false, 0.04, 1 / 75.0, 0.04, 1 / 75.0},
        {dist_reset, false, 0.05, 1 / 1500.0, 0.05, 1 / 1500.0},
        {dist_reset, true, 0.0323835344, -0.002313357742, 0.02434880285, 0.004573547238},
        {dist_gaussian, true, 0.0323835344, -0.002313357742, 0.02434880285, 0.004573547238},
    };
    for (const kind_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " lattice " << c.lattice);
        beam_storage store;
        store.beam.lattice_mode = c.lattice;
        store.beam.momentum_spread = 0.15;
        // Seeded right before generation, so the first draw belongs to particle 0. One draw too
        // many or too few would shift each value after it.
        reset_random(seed);
        generate_beam(&store.beam, c.kind);

        reference_generator ref{seed};
        for (size_t i = 0; i < 5; i++) {
            double x = 0, y = 0, xp = 0, yp = 0;
            if (c.kind == dist_parallel) {
                // Points outside the unit disc are thrown away, but their draws stay consumed, so
                // the reference has to repeat the rejections too.
                do {
                    x = ref.pm1();
                    y = ref.pm1();
                } while (x * x + y * y > 1);
            } else if (c.kind == dist_gaussian) {
                // The declarators are evaluated left to right, so the radius is drawn before the
                // angle. Dividing by 4 gives a sigma of 0.25 before scaling.
                double r = ref.radius(), t = ref.angle();
                x = r * std::cos(t) / 4;
                y = r * std::sin(t) / 4;
                r = ref.radius();
                t = ref.angle();
                xp = r * std::cos(t) / 4;
                yp = r * std::sin(t) / 4;
            } else {
                float sum;
                do {
                    x = ref.pm1();
                    y = ref.pm1();
                    xp = ref.pm1();
                    yp = ref.pm1();
                    // The sum is narrowed to float before the test, which decides borderline
                    // points: 1.00000001 rounds to 1.0f and is accepted.
                    sum = static_cast<float>(x * x + y * y + xp * xp + yp * yp);
                } while (sum > 1.0f);
                if (c.kind == dist_kv) {
                    // Dividing by the root moves the point onto the surface of the unit 4D sphere:
                    // (0.3, 0.4, 0, 0) has sum 0.25 and root 0.5, and becomes (0.6, 0.8, 0, 0).
                    float root = std::sqrt(sum);
                    x /= root, y /= root, xp /= root, yp /= root;
                }
            }
            // The momentum is drawn after the accepted coordinates and before the next particle,
            // and lies around 1 by at most 0.15.
            double p = ref.pm1() * 0.15 + 1;
            particle got = store.at(i);
            EXPECT_NEAR(got.x, x * c.sx, 1e-15) << "particle " << i;
            EXPECT_NEAR(got.y, y * c.sy, 1e-15) << "particle " << i;
            EXPECT_NEAR(got.xp, xp * c.sxp, 1e-15) << "particle " << i;
            EXPECT_NEAR(got.yp, yp * c.syp, 1e-15) << "particle " << i;
            EXPECT_EQ(got.p, p) << "particle " << i;
        }
    }
}

TEST(Distributions, EveryParticleStaysInsideItsShape) {
    for (beam_kind kind : {dist_parallel, dist_kv, dist_waterbag, dist_gaussian, dist_reset}) {
        for (bool lattice : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " lattice " << lattice);
            beam_storage store;
            store.beam.lattice_mode = lattice;
            generate_beam(&store.beam, kind);
            // Lattice mode overrides the scales of each kind; otherwise only dist_reset differs
            // from the rest.
            double sx = lattice ? 0.0323835344 : kind == dist_reset ? 0.05 : 0.04;
            double sy = lattice ? 0.02434880285 : sx;
            double sxp = lattice ? -0.002313357742 : kind == dist_reset ? 1 / 1500.0 : 1 / 75.0;
            double syp = lattice ? 0.004573547238 : sxp;
            int outside = 0;
            for (size_t i = 0; i < max_particles; i++) {
                particle q = store.at(i);
                ASSERT_EQ(q.p, 1.0);  // no spread: exactly 1
                // Dividing by the scales returns to unit coordinates, where one bound fits all
                // scales. The negative lattice sxp cancels out here.
                double u = q.x / sx, v = q.y / sy, up = q.xp / sxp, vp = q.yp / syp;
                double r2 = u * u + v * v + up * up + vp * vp;
                if (kind == dist_parallel) {
                    ASSERT_EQ(q.xp, 0.0);
                    ASSERT_EQ(q.yp, 0.0);
                    ASSERT_LE(u * u + v * v, 1 + 1e-12);
                } else if (kind == dist_kv) {
                    // The root is a float, so the radius is 1 only to about float precision.
                    ASSERT_NEAR(r2, 1.0, 1e-6);
                } else if (kind == dist_gaussian) {
                    // Position and angle each have their own radius of at most about 9.6 * 0.25.
                    // The bound rounds 9.6 up to 9.7 and adds the two squares.
                    ASSERT_LE(r2, 2 * (9.7 * 0.25) * (9.7 * 0.25));
                    if (u * u + v * v > 1) outside++;
                } else {
                    // Rounding to float lets a sum of up to about 1 + 6e-8 pass as 1, hence the
                    // slack of 1e-7.
                    ASSERT_LE(r2, 1 + 1e-7);
                }
            }
            // A Gaussian of sigma 0.25 reaches past the unit disc only in its far tail (~0.03 %).
            if (kind == dist_gaussian) {
                // The chance of a radius beyond 4 sigma is exp(-8), or about 3.4 in 10000
                // particles.
                EXPECT_LT(outside, 20);
            }
        }
    }
}

TEST(Distributions, MomentumSpreadAlternatesAndRedrawsOnlyLiveParticles) {
    beam_storage store;
    generate_beam(&store.beam, dist_waterbag);
    store.beam.count = 5;
    // A marker just past the live count, which the toggle must leave alone.
    store.momentum[5] = 3.0;

    reset_random(seed);
    toggle_momentum_spread(&store.beam);
    EXPECT_EQ(store.beam.momentum_spread, 0.15);
    reference_generator ref{seed};
    // Momenta are redrawn from the last live particle down to the first, so particle 4 gets the
    // first draw. The condition tests i before decrementing it, so the unsigned index does not
    // wrap inside the body.
    for (size_t i = 5; i-- > 0;) EXPECT_EQ(store.momentum[i], ref.pm1() * 0.15 + 1) << "particle " << i;
    EXPECT_EQ(store.momentum[5], 3.0);

    toggle_momentum_spread(&store.beam);
    EXPECT_EQ(store.beam.momentum_spread, 0.0);
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(store.momentum[i], 1.0);

    store.beam.momentum_spread = 0.15;
    generate_beam(&store.beam, dist_gaussian);
    for (size_t i = 0; i < max_particles; i++) {
        ASSERT_GE(store.momentum[i], 0.85);
        ASSERT_LT(store.momentum[i], 1.15);
    }
}

TEST(Distributions, FodoBeamIsAScaledKvBeamThatKeepsTheMomenta) {
    beam_storage store;
    store.beam.momentum_spread = 0.15;
    generate_beam(&store.beam, dist_gaussian);
    // A copy, taken while the spread makes the momenta differ, so any later overwrite would show.
    std::vector<double> momenta = store.momentum;

    reset_random(seed);
    fodo_beam(&store.beam);
    EXPECT_EQ(store.momentum, momenta);

    const double sx = 0.05720499999999999, sxp = 0.010925618390000875;
    const double sy = 0.03579625, syp = 0.017459929461884974;
    reference_generator ref{seed};
    for (size_t i = 0; i < 3; i++) {
        double x, y, xp, yp;
        float sum;
        do {
            // Unlike generate_beam, no momentum draw follows the coordinates, so the next particle
            // starts directly after the accepted four deviates.
            x = ref.pm1(), y = ref.pm1(), xp = ref.pm1(), yp = ref.pm1();
            sum = static_cast<float>(x * x + y * y + xp * xp + yp * yp);
        } while (sum > 1.0f);
        float root = std::sqrt(sum);
        EXPECT_NEAR(store.x[i], x * sx / root, 1e-15);
        EXPECT_NEAR(store.y[i], y * sy / root, 1e-15);
        EXPECT_NEAR(store.xp[i], xp * sxp / root, 1e-15);
        EXPECT_NEAR(store.yp[i], yp * syp / root, 1e-15);
    }
    for (size_t i = 0; i < max_particles; i++) {
        double u = store.x[i] / sx, v = store.y[i] / sy, up = store.xp[i] / sxp, vp = store.yp[i] / syp;
        ASSERT_NEAR(u * u + v * v + up * up + vp * vp, 1.0, 1e-6);
    }
}

TEST(ChooseBeam, FirstRuleThatAppliesWins) {
    struct choice_case {
        const char* what;
        std::vector<int> pressed;
        bool lattice, previous_lattice;
        int count;
        bool made;
        beam_kind kind;
    };
    // Rows with two keys pin the precedence: P beats G, K beats W, and G beats Space. Entering
    // lattice mode gives dist_kv even with W pressed, but W works again once the previous flag is
    // set too. An empty beam falls back to dist_reset only when no key chooses otherwise.
    const choice_case cases[] = {
        {"nothing", {}, false, false, 10000, false, dist_reset},
        {"P", {'P'}, false, false, 10000, true, dist_parallel},
        {"P and G", {'P', 'G'}, false, false, 10000, true, dist_parallel},
        {"K and W", {'K', 'W'}, false, false, 10000, true, dist_kv},
        {"lattice mode begins", {'W'}, true, false, 10000, true, dist_kv},
        {"lattice mode goes on", {'W'}, true, true, 10000, true, dist_waterbag},
        {"lattice mode stays", {}, true, true, 10000, false, dist_reset},
        {"G", {'G', vk::space}, false, false, 10000, true, dist_gaussian},
        {"Space", {vk::space}, false, false, 10000, true, dist_reset},
        {"empty beam", {}, false, false, 0, true, dist_reset},
        {"empty beam and K", {'K'}, false, false, 0, true, dist_kv},
    };
    for (const choice_case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_keys();
        // The high bit marks a key as down; the previous table stays clear, so this counts as a
        // new press.
        for (int key : c.pressed) key_state()[key] = 0x80;
        beam_state beam{};
        beam.lattice_mode = c.lattice;
        beam.previous_lattice_mode = c.previous_lattice;
        beam.count = c.count;
        beam_kind kind = dist_reset;
        ASSERT_EQ(choose_beam(&beam, &kind), c.made);
        if (c.made) {
            EXPECT_EQ(kind, c.kind);
        }
    }
    // Held since the previous pump is not a press.
    clear_keys();
    key_state()[int('P')] = prev_key_state()[int('P')] = 0x80;
    beam_state beam{};
    // A nonzero count keeps the empty-beam rule from making a beam, so only the held key is
    // tested.
    beam.count = 10000;
    beam_kind kind;
    EXPECT_FALSE(choose_beam(&beam, &kind));
    // The key tables are global, so they are left clear for whatever test runs next.
    clear_keys();
}
