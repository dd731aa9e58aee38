// The frame clock: get_time calibrates itself on first use and then reads the
// high-resolution counter (or the millisecond tick count where there is none);
// the frame pacing wait and the wait for input; and the virtual clock that makes replays repeatable.
#include "clock.h"

#include "backend.h"

static double calibrate_timer();
double (*get_time)() = calibrate_timer;
// The real clock, once calibrated: what get_time is when no virtual clock is in use.
static double (*real_time)() = nullptr;

static double seconds_per_count = 0.0;

static double counter_clock() { return static_cast<double>(backend_counter()) * seconds_per_count; }

static double tick_clock() { return backend_tick_count() * 0.001; }

static double calibrate_timer() {
    int64_t frequency = 0;
    if (backend_counter_frequency(&frequency) && frequency > 0) {
        seconds_per_count = 1.0 / static_cast<double>(frequency);
        real_time = counter_clock;
    } else {
        real_time = tick_clock;
    }
    get_time = real_time;
    return get_time();
}

// The virtual clock advances only when a frame is paced. Paced in real time,
// each frame also lasts at least its length on the real clock.
static double virtual_now = 0.0;
static double virtual_frame_seconds = 0.0;
static bool virtual_in_real_time = false;
static double real_frame_end = 0.0;

static double virtual_clock() { return virtual_now; }

void use_virtual_clock(double frame_seconds) {
    virtual_now = 0.0;
    virtual_frame_seconds = frame_seconds;
    virtual_in_real_time = false;
    get_time = virtual_clock;
}

bool virtual_clock_in_use() { return get_time == virtual_clock; }

void restart_virtual_clock() { virtual_now = 0.0; }

void use_virtual_clock_in_real_time(double frame_seconds) {
    if (!real_time) calibrate_timer();
    use_virtual_clock(frame_seconds);
    virtual_in_real_time = true;
    real_frame_end = real_time();
}

void use_real_clock() {
    if (!real_time) calibrate_timer();
    get_time = real_time;
    virtual_in_real_time = false;
}

static bool paced_by_platform = false;

void pace_frames_by_platform() { paced_by_platform = true; }

// A virtual frame shown at real time: the real moment it ends is set once, at
// the first call for the frame (the platform's frames may ask again), and a
// frame that came late is not made up for: the next one lasts its full length.
static bool real_frame_set = false;

bool pace_frame(double t0, double seconds) {
    if (get_time == virtual_clock) {
        double length = seconds > virtual_frame_seconds ? seconds : virtual_frame_seconds;
        if (virtual_in_real_time) {
            if (!real_frame_set) {
                real_frame_end += length;
                double now = real_time();
                if (real_frame_end < now) real_frame_end = now;
                real_frame_set = true;
            }
            if (paced_by_platform && real_time() < real_frame_end) return false;
            while (real_time() < real_frame_end) {
            }
            real_frame_set = false;
        }
        virtual_now = t0 + length;
        return true;
    }
    if (paced_by_platform) return get_time() >= t0 + seconds;
    while (get_time() < t0 + seconds) {
    }
    return true;
}

void wait_for_input(double seconds, bool passes_time) {
    if (get_time == virtual_clock) {
        if (passes_time) pace_frame(virtual_now, seconds);
        return;
    }
    backend_wait_for_input(static_cast<unsigned>(seconds * 1000 + 0.5));
}
