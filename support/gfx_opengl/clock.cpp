// The frame clock: get_time calibrates itself on first use and then reads the
// high-resolution counter (or the millisecond tick count where there is none);
// the frame pacing wait and the wait for input; and the virtual clock that makes replays repeatable.
#include "clock.h"

#include "backend.h"

static double calibrate_timer();
double (*get_time)() = calibrate_timer;

static double seconds_per_count = 0.0;

static double counter_clock() { return static_cast<double>(backend_counter()) * seconds_per_count; }

static double tick_clock() { return backend_tick_count() * 0.001; }

static double calibrate_timer() {
    int64_t frequency = 0;
    if (backend_counter_frequency(&frequency) && frequency > 0) {
        seconds_per_count = 1.0 / static_cast<double>(frequency);
        get_time = counter_clock;
    } else {
        get_time = tick_clock;
    }
    return get_time();
}

// The virtual clock advances only when a frame is paced.
static double virtual_now = 0.0;
static double virtual_frame_seconds = 0.0;

static double virtual_clock() { return virtual_now; }

void use_virtual_clock(double frame_seconds) {
    virtual_now = 0.0;
    virtual_frame_seconds = frame_seconds;
    get_time = virtual_clock;
}

static bool paced_by_platform = false;

void pace_frames_by_platform() { paced_by_platform = true; }

bool pace_frame(double t0, double seconds) {
    if (get_time == virtual_clock) {
        virtual_now = t0 + (seconds > virtual_frame_seconds ? seconds : virtual_frame_seconds);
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
