// Particle transport: drift, magnet kicks and their signs, momentum scaling,
// the bend's focusing, space charge, losses on the pipe and the scraper with
// the removal order and highlight rule, the FODO cell and the loss figure.
#include "app/transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/lattice.h"

namespace {

// One particle's coordinates as the tests write them, in the order x, y, x', y', momentum. The
// brace lists below depend on this order, so {0, 0, 0, 0.01, 1.0} is an on-axis particle with y' =
// 0.01 and momentum 1.
struct particle {
    double x, y, xp, yp, p;
};

// A beam of a few hand-placed particles.
struct small_beam {
    // These vectors own the storage and beam holds raw pointers into it, so the beam is valid only
    // while this object lives. A copy's beam would still point at the arrays of the object it was
    // copied from.
    std::vector<double> x, y, xp, yp, momentum;
    beam_state beam{};
    explicit small_beam(const std::vector<particle>& particles, double step = 0.1) {
        for (const particle& q : particles) {
            x.push_back(q.x);
            y.push_back(q.y);
            xp.push_back(q.xp);
            yp.push_back(q.yp);
            momentum.push_back(q.p);
        }
        // The pointers are taken only after the filling loop, because a push_back that reallocates
        // would leave earlier ones dangling.
        beam.x = x.data();
        beam.y = y.data();
        beam.xp = xp.data();
        beam.yp = yp.data();
        beam.momentum = momentum.data();
        beam.count = static_cast<int>(particles.size());
        beam.step = step;
        beam.scraper_position = 0.03;
    }
    // Reads the slot as it stands now and does not check beam.count, so the caller must keep to
    // the surviving slots after losses.
    particle at(size_t i) const { return {x[i], y[i], xp[i], yp[i], momentum[i]}; }
};

const double inf = std::numeric_limits<double>::infinity();
const double not_a_number = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(TrackStep, WithoutMagnetsAStepIsAPureDrift) {
    small_beam b({{0.01, -0.02, 0.003, -0.004, 1.0}, {-0.03, 0.005, -0.01, 0.02, 1.15}, {0, 0, 0, 0, 0.85}}, 0.25);
    // Copied out first, since track_step updates the arrays in place.
    std::vector<particle> before{b.at(0), b.at(1), b.at(2)};
    track_step(&b.beam);
    ASSERT_EQ(b.beam.count, 3);
    double sx2 = 0, sy2 = 0;
    for (size_t i = 0; i < 3; i++) {
        particle q = b.at(i);
        EXPECT_EQ(q.xp, before[i].xp);
        EXPECT_EQ(q.yp, before[i].yp);
        // The drift uses the angle alone, with no division by momentum: particle 0 goes from x =
        // 0.01 to 0.01 + 0.003 x 0.25 = 0.01075. The mean squares below are taken from these moved
        // positions, not the starting ones.
        EXPECT_EQ(q.x, before[i].x + before[i].xp * 0.25);
        EXPECT_EQ(q.y, before[i].y + before[i].yp * 0.25);
        sx2 += q.x * q.x;
        sy2 += q.y * q.y;
    }
    EXPECT_DOUBLE_EQ(b.beam.mean_x2, sx2 / 3);
    EXPECT_DOUBLE_EQ(b.beam.mean_y2, sy2 / 3);
}

TEST(TrackStep, MagnetKicksFollowTheirSignConventions) {
    const double x = 0.01, y = 0.02, ds = 0.1;
    struct magnet_case {
        const char* what;
        double dipole, quad, sext, oct;
        double fx, fy;  // force; x' loses fx*ds, y' gains fy*ds
    };
    // Each row switches on a single magnet at an off-axis point, so that the cross terms count.
    // For the quadrupole fx = 2 x 0.01 = 0.02 and fy = 2 x 0.02 = 0.04, giving x' = -0.002 and y'
    // = +0.004. For the sextupole fx = 30 x (0.0001 - 0.0004) = -0.009, so x' comes out positive,
    // +0.0009.
    const magnet_case cases[] = {
        {"dipole bends towards -x", 1.0 / 30, 0, 0, 0, 1.0 / 30, 0},
        {"quadrupole focuses x, defocuses y", 0, 2, 0, 0, 2 * x, 2 * y},
        {"sextupole", 0, 0, 30, 0, 30 * (x * x - y * y), 2 * 30 * x * y},
        {"octupole", 0, 0, 0, 900, 900 * (x * x * x - 3 * x * y * y), 900 * (3 * x * x * y - y * y * y)},
    };
    for (const magnet_case& c : cases) {
        SCOPED_TRACE(c.what);
        small_beam b({{x, y, 0, 0, 1.0}}, ds);
        b.beam.dipole_kick = c.dipole;
        b.beam.quad_strength = c.quad;
        b.beam.sextupole_strength = c.sext;
        b.beam.octupole_strength = c.oct;
        track_step(&b.beam);
        EXPECT_NEAR(b.xp[0], -c.fx * ds, 1e-15);
        EXPECT_NEAR(b.yp[0], c.fy * ds, 1e-15);
        // The kick comes before the drift: the position moves with the new angle, for the
        // quadrupole 0.01 - 0.002 x 0.1 = 0.0098.
        EXPECT_NEAR(b.x[0], x + b.xp[0] * ds, 1e-15);
    }
}

TEST(TrackStep, SolenoidTurnsTheAngleVector) {
    const double ds = 0.1;
    small_beam b({{0, 0, 0, 0.01, 1.0}}, ds);
    b.beam.solenoid_strength = 1;
    track_step(&b.beam);
    // x' gains B*y'*ds; y' then loses B*x'*ds with the new x'.
    EXPECT_DOUBLE_EQ(b.xp[0], 0.01 * ds);
    // This pins the order of the two updates. With x' already at 0.001, y' becomes 0.01 - 0.001 x
    // 0.1 = 0.0099; with the old x' of 0 it would have stayed at 0.01.
    EXPECT_DOUBLE_EQ(b.yp[0], 0.01 - 0.01 * ds * ds);
    EXPECT_DOUBLE_EQ(b.x[0], 0.01 * ds * ds);
}

TEST(TrackStep, KicksWeakenWithMomentumButTheDriftDoesNot) {
    small_beam b({{0.02, 0.01, 0.001, 0, 1.0}, {0.02, 0.01, 0.001, 0, 1.15}});
    b.beam.quad_strength = 2;
    b.beam.dipole_kick = 1.0 / 30;
    track_step(&b.beam);
    // The starting x' of 0.001 is taken off to leave the kick itself, about -0.00733 for momentum
    // 1 and -0.00638 for 1.15. y' starts at 0 and needs no such step.
    double kick1 = b.xp[0] - 0.001, kick2 = b.xp[1] - 0.001;
    EXPECT_NEAR(kick2, kick1 / 1.15, 1e-15);
    EXPECT_NEAR(b.yp[1], b.yp[0] / 1.15, 1e-15);
    EXPECT_DOUBLE_EQ(b.x[0], 0.02 + b.xp[0] * 0.1);
    EXPECT_DOUBLE_EQ(b.x[1], 0.02 + b.xp[1] * 0.1);
}

TEST(TrackStep, BendFocusesHorizontallyAfterTheSolenoid) {
    read_lattice_text("BEND 1 0 0.5", 12);  // radius 2 m
    // The expected bend kick below divides by the radius squared, written as 4, so the test stops
    // here if the lattice gave another radius.
    ASSERT_EQ(lattice_radius[0], 2.0);
    small_beam b({{0.02, 0.01, 0, 0.01, 1.15}});
    b.beam.bend_active = true;
    b.beam.component = 0;
    b.beam.solenoid_strength = 1;
    track_step(&b.beam);
    double xp_after_solenoid = 0.01 * 0.1 / 1.15;
    // y' is worked out from x' before the bend has acted on it. Were the bend applied first, the
    // solenoid would turn a different x' into y' and this value would be off.
    double yp = 0.01 - xp_after_solenoid * 0.1 / 1.15;
    EXPECT_NEAR(b.yp[0], yp, 1e-16);
    EXPECT_NEAR(b.xp[0], xp_after_solenoid - 0.1 / 4 * 0.02 / 1.15, 1e-16);
}

TEST(TrackStep, LossesOnThePipeAndTheScraper) {
    struct loss_case {
        const char* what;
        particle q;
        bool scraper_on;
        double scraper;
        bool lost;
    };
    const double edge = 0.07;
    // The limits themselves still count as inside; nextafter gives the smallest double beyond
    // them. The stepped-out row starts inside and ends at 0.069 + 0.02 x 0.5 = 0.079, so the check
    // has to follow the drift. Comparisons with NaN are false, so a loss test written only as
    // "greater than the limit" would keep the NaN rows.
    const loss_case cases[] = {
        {"exactly on the pipe", {edge, 0, 0, 0, 1}, false, 0.03, false},
        {"just outside the pipe", {std::nextafter(edge, 1.0), 0, 0, 0, 1}, false, 0.03, true},
        {"on the pipe below the axis", {0, -edge, 0, 0, 1}, false, 0.03, false},
        {"stepped out of the pipe", {0.069, 0, 0.02, 0, 1}, false, 0.03, true},
        {"scraper off", {0.05, 0, 0, 0, 1}, false, 0.03, false},
        {"exactly at the scraper", {0.03, 0, 0, 0, 1}, true, 0.03, false},
        {"just past the scraper", {std::nextafter(0.03, 1.0), 0, 0, 0, 1}, true, 0.03, true},
        {"scraper at 0, x > 0", {1e-9, 0, 0, 0, 1}, true, 0, true},
        {"scraper at 0, x = 0", {0, 0.01, 0, 0, 1}, true, 0, false},
        {"scraper at 0, x < 0", {-0.01, 0, 0, 0, 1}, true, 0, false},
        {"infinite angle", {0, 0, inf, 0, 1}, false, 0.03, true},
        {"NaN position", {not_a_number, 0, 0, 0, 1}, false, 0.03, true},
        {"NaN angle", {0, 0, 0, not_a_number, 1}, true, 0.03, true},
    };
    for (const loss_case& c : cases) {
        SCOPED_TRACE(c.what);
        small_beam b({c.q}, 0.5);
        b.beam.scraper_on = c.scraper_on;
        b.beam.scraper_position = c.scraper;
        track_step(&b.beam);
        EXPECT_EQ(b.beam.count, c.lost ? 0 : 1);
        if (c.lost) {
            // An emptied beam reports zero mean squares, not the NaN that 0 / 0 would give.
            EXPECT_EQ(b.beam.mean_x2, 0);
            EXPECT_EQ(b.beam.mean_y2, 0);
        }
    }
}

TEST(TrackStep, LostParticlesAreReplacedFromTheEnd) {
    // Markers in y' tell the particles apart; lost ones sit outside the pipe.
    const double out = 0.1;
    // The removal must test a refilled slot again before going on, as the particle moved in from
    // the end may be lost too. Here the count falls 7, 6, 5 at slot 0 and 4, 3 at slot 2.
    small_beam b({{out, 0, 0, 0, 1}, {0, 0, 0, 1e-3, 1}, {out, 0, 0, 2e-3, 1}, {0, 0, 0, 3e-3, 1},
                  {out, 0, 0, 4e-3, 1}, {0, 0, 0, 5e-3, 1}, {out, 0, 0, 6e-3, 1}},
                 1.0);
    b.beam.highlight_on = true;
    track_step(&b.beam);
    ASSERT_EQ(b.beam.count, 3);
    // 0 lost: 6 moves in and is lost, 5 moves in and stays; 2 lost: 4 moves in
    // and is lost, 3 moves in and stays.
    EXPECT_EQ(b.yp[0], 5e-3);
    EXPECT_EQ(b.yp[1], 1e-3);
    EXPECT_EQ(b.yp[2], 3e-3);
    // Slot 0 now holds what was particle 5, so a highlight left on would mark a different
    // particle.
    EXPECT_FALSE(b.beam.highlight_on);
    // With y starting at 0 and a step of 1, each survivor's y equals its y' marker, hence the
    // squares of 5e-3, 1e-3 and 3e-3.
    EXPECT_DOUBLE_EQ(b.beam.mean_y2, (25e-6 + 1e-6 + 9e-6) / 3);
}

TEST(TrackStep, OnlyLosingParticleZeroEndsTheHighlight) {
    small_beam keep({{0, 0, 0, 0, 1}, {0.1, 0, 0, 0, 1}, {0.01, 0, 0, 0, 1}});
    keep.beam.highlight_on = true;
    track_step(&keep.beam);
    EXPECT_EQ(keep.beam.count, 2);
    EXPECT_TRUE(keep.beam.highlight_on);
    EXPECT_EQ(keep.x[1], 0.01);

    // Here the lost particle is itself the last one, so the count drops with nothing to move in.
    small_beam last({{0, 0, 0, 0, 1}, {0.1, 0, 0, 0, 1}});
    last.beam.highlight_on = true;
    track_step(&last.beam);
    EXPECT_EQ(last.beam.count, 1);
    EXPECT_TRUE(last.beam.highlight_on);

    small_beam only({{0.1, 0, 0, 0, 1}});
    only.beam.highlight_on = true;
    track_step(&only.beam);
    EXPECT_EQ(only.beam.count, 0);
    EXPECT_FALSE(only.beam.highlight_on);
}

TEST(SpaceCharge, KicksOutwardsByTheBeamsExtents) {
    small_beam b({{0.02, -0.01, 0, 0, 1.0}, {-0.04, 0.005, 0, 0, 1.15}, {0.01, 0.01, 0, 0, 1.0}}, 0.2);
    apply_space_charge(&b.beam);
    // a and bb are the largest |x| and |y| in the beam, a coming from the particle at -0.04. k =
    // 0.0005 / 0.05 = 0.01, so particle 0 gains x' = 0.02 x 0.2 / 0.04 x 0.01 = 0.001, away from
    // the axis.
    const double a = 0.04, bb = 0.01, k = 0.0005 / (a + bb);
    EXPECT_DOUBLE_EQ(b.xp[0], 0.02 * 0.2 / a * k);
    EXPECT_DOUBLE_EQ(b.yp[0], -0.01 * 0.2 / bb * k);
    EXPECT_DOUBLE_EQ(b.xp[1], -0.04 * 0.2 / a * k / 1.15);
    EXPECT_DOUBLE_EQ(b.yp[1], 0.005 * 0.2 / bb * k / 1.15);
    EXPECT_EQ(b.x[0], 0.02);  // positions are left to the step

    // No vertical extent: only the horizontal kick; no extent at all: nothing.
    small_beam flat({{0.02, 0, 0.001, 0.002, 1.0}, {-0.01, 0, 0, 0, 1.0}}, 0.2);
    apply_space_charge(&flat.beam);
    // With a zero vertical extent k is 0.0005 / 0.02 = 0.025 and x' rises by 0.005 to 0.006. The
    // vertical term would be 0 / 0 and has to be skipped.
    EXPECT_DOUBLE_EQ(flat.xp[0], 0.001 + 0.02 * 0.2 / 0.02 * (0.0005 / 0.02));
    EXPECT_EQ(flat.yp[0], 0.002);
    EXPECT_EQ(flat.yp[1], 0.0);

    small_beam axis({{0, 0, 0.001, 0.002, 1.0}}, 0.2);
    apply_space_charge(&axis.beam);
    EXPECT_EQ(axis.xp[0], 0.001);
    EXPECT_EQ(axis.yp[0], 0.002);
}

TEST(FodoCell, QuadrupoleByPositionInTheCell) {
    // The samples fit a cell of length 3 with half-open ranges: on from 0 up to but not including
    // 0.25, reversed from 1.25 up to 1.75. The positive quadrupole spans the join between cells,
    // so 2.9 and 0 both get +1.384, and 4.4 acts like 1.4.
    const struct {
        double distance, added;
    } cases[] = {
        {0, 1.384}, {0.24, 1.384}, {0.25, 0}, {0.8, 0},       {1.24, 0},    {1.25, -1.384},
        {1.4, -1.384}, {1.74, -1.384}, {1.75, 0}, {2.74, 0}, {2.9, 1.384}, {4.4, -1.384},
    };
    for (const auto& c : cases) {
        beam_state beam{};
        beam.distance = c.distance;
        beam.quad_strength = 2;  // the keys' quadrupole adds to it
        add_fodo_quadrupole(&beam);
        EXPECT_DOUBLE_EQ(beam.quad_strength, 2 + c.added) << "distance " << c.distance;
    }
}

// The argument is the number of particles left, out of a full beam of 10000: 7 left gives 100 x (1
// - 0.0007) = 99.93.
TEST(BeamLoss, FigureAsShown) {
    const struct {
        int count;
        const char* shown;
    } cases[] = {{0, "100.00"}, {1, "99.99"}, {5000, "50.00"}, {9999, "0.01"}, {7, "99.93"}};
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", beam_loss_percent(c.count));
        EXPECT_EQ(std::string(text), c.shown) << "count " << c.count;
    }
    EXPECT_EQ(beam_loss_percent(0), 100.0);
    // The product is worked in single precision.
    EXPECT_EQ(beam_loss_percent(3), 100 * (1 - static_cast<double>(3.0f * 0.0001f)));
}
