// The frame clock over a scripted backend: calibration on the first call, the
// tick fallback, the pacing wait and the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "fake_backend.h"
#include "support/gfx_opengl/clock.h"

namespace {

// The clock pointer as the program starts with it, taken before any test ran,
// so that each test can make the next read calibrate again.
double (*const calibrating_clock)() = get_time;

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        reset_platform_state();
        get_time = calibrating_clock;
    }
};

TEST_F(Clock, FirstCallCalibratesOnceAndAlreadyReturnsTheTime) {
    fake.counter_frequency = 4000000;
    fake.counter = 10000000;
    EXPECT_DOUBLE_EQ(get_time(), 2.5);
    EXPECT_NE(get_time, calibrating_clock);
    EXPECT_EQ(fake.count("counter_frequency"), 1);

    fake.counter = 12000000;
    fake.counter_frequency = 1;  // not asked again
    EXPECT_DOUBLE_EQ(get_time(), 3.0);
    EXPECT_EQ(fake.count("counter_frequency"), 1);
}

TEST_F(Clock, CounterBeyondThirtyTwoBitsKeepsItsHighHalf) {
    fake.counter_frequency = 10000000;
    fake.counter = (int64_t{3} << 32) + 5;  // about 21 minutes of 100 ns counts
    EXPECT_DOUBLE_EQ(get_time(), (3.0 * 4294967296.0 + 5.0) / 1e7);
}

TEST_F(Clock, WithoutACounterTheTickCountServes) {
    struct {
        bool available;
        int64_t frequency;
        uint32_t ticks;
        double seconds;
    } cases[] = {{false, 1000000, 1234, 1.234},
                 {true, 0, 1234, 1.234},  // a zero frequency is no counter either
                 {false, 1000000, 0xFFFFFFFFu, 4294967.295},
                 {false, 1000000, 0, 0.0}};
    for (const auto& c : cases) {
        reset_platform_state();
        get_time = calibrating_clock;
        fake.counter_available = c.available;
        fake.counter_frequency = c.frequency;
        fake.ticks = c.ticks;
        fake.counter = 777777777;
        EXPECT_DOUBLE_EQ(get_time(), c.seconds) << c.ticks;
        fake.ticks += 5;
        EXPECT_DOUBLE_EQ(get_time(), (c.ticks + 5u) * 0.001) << "wraps with the tick count";
        EXPECT_EQ(fake.counter_reads, 0);
    }
}

TEST_F(Clock, PaceFramePollsWithoutSleepingUntilTheTimeHasPassed) {
    fake.counter_frequency = 1000000;  // microseconds
    fake.counter = 5000000;
    fake.counter_step = 700;           // every read moves the clock 0.7 ms on
    double t0 = get_time();
    int reads_before = fake.counter_reads;
    pace_frame(t0, 0.012);
    // Reads at 5.0007, 5.0014 ... the first at or past 5.012 is the 18th.
    EXPECT_EQ(fake.counter_reads - reads_before, 18);
    EXPECT_GE(get_time(), t0 + 0.012);
    EXPECT_TRUE(fake.sleeps.empty());

    // A frame that already took longer does not wait at all.
    reads_before = fake.counter_reads;
    pace_frame(t0, 0.001);
    EXPECT_EQ(fake.counter_reads - reads_before, 1);
}

std::vector<double> paced_run(double frame_seconds, double wait) {
    use_virtual_clock(frame_seconds);
    std::vector<double> times;
    for (int frame = 0; frame < 500; ++frame) {
        double t0 = get_time();
        times.push_back(t0);
        pace_frame(t0, wait);
        times.push_back(get_time());
    }
    return times;
}

TEST_F(Clock, VirtualClockFramesLastTheFrameTimeAndRepeatExactly) {
    std::vector<double> first = paced_run(1.0 / 60.0, 0.012);
    EXPECT_EQ(first.front(), 0.0);
    for (size_t i = 1; i < first.size(); i += 2) {
        EXPECT_EQ(first[i], first[i - 1] + 1.0 / 60.0) << i;  // the exact sum, nothing else
        if (i + 1 < first.size()) {
            EXPECT_EQ(first[i + 1], first[i]) << "time stands between frames";
        }
    }
    EXPECT_NEAR(first.back(), 500.0 / 60.0, 1e-9);
    EXPECT_EQ(paced_run(1.0 / 60.0, 0.012), first);

    // A wait longer than the frame time wins; a new virtual clock starts at 0 again.
    std::vector<double> slow = paced_run(0.005, 0.012);
    EXPECT_EQ(slow[0], 0.0);
    EXPECT_EQ(slow[1], 0.012);
    EXPECT_EQ(fake.counter_reads, 0);
    EXPECT_TRUE(fake.sleeps.empty());
}

}  // namespace
