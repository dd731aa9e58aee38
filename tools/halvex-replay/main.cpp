// halvex-replay: the program's own start-up and frame loop, driven by an input
// script instead of the keyboard and by a virtual clock in which every frame
// lasts the same time, drawing under a display-less video driver. Two runs of
// the same script give the same figures bit for bit. Used to record
// demonstrations (--shot) and to analyse a run (--csv, --dump).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/key_bindings.h"
#include "app/kiosk.h"
#include "app/recording.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/input_script.h"
#include "support/gfx_opengl/internal.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

struct frame_file {
    long frame;
    std::string path;
};

struct options {
    std::string keys;
    long frames = 600;
    double frame_time = 0.012;
    int width = 1920, height = 1080;
    int scale = 0;  // 0: the program's own rule
    std::string dir = ".";
    std::string csv;
    std::vector<frame_file> dumps;
    std::vector<frame_file> shots;
    bool png = false;
    bool touch = false;
    bool rss = false;
    bool random_keys = false;
    unsigned seed = 0;
    double kiosk_seconds = 0;  // 0: not in kiosk mode
};

const char usage[] =
    "usage: halvex-replay [--keys FILE | --random-keys SEED] [--frames N] [--frame-time S]\n"
    "                     [--size WxH] [--scale N] [--dir DIR] [--csv FILE] [--dump FRAME=FILE]...\n"
    "                     [--shot FRAME=FILE.bmp]... [--png] [--touch] [--rss]\n"
    "                     [--kiosk[=SECONDS]]\n"
    "       halvex-replay --help | --version\n"
    "\n"
    "Runs Halvex's start-up and frame loop with no display, driven by a key script\n"
    "(or random keys) and a clock in which every frame lasts the same time, so two\n"
    "runs of one script give the same figures bit for bit.\n"
    "\n"
    "  --keys FILE          the key script: lines of TICK down|up|press KEY\n"
    "  --random-keys SEED   random presses and holds of every key instead\n"
    "  --frames N           frames to run (600)\n"
    "  --frame-time S       seconds per frame (0.012)\n"
    "  --size WxH           the drawable size in device pixels (1920x1080)\n"
    "  --scale N            device pixels per logical pixel, 1 to 8 (as HALVEX_SCALE;\n"
    "                       by default the program's rule for that size)\n"
    "  --dir DIR            the folder the program writes into (.)\n"
    "  --csv FILE           the figures of every frame\n"
    "  --dump FRAME=FILE    the particles after that frame\n"
    "  --shot FRAME=FILE    that frame as a BMP (with --png also a PNG)\n"
    "  --touch, --rss       behave as on a touch screen; add resident memory to the CSV\n"
    "  --kiosk[=SECONDS]    kiosk mode, as halvex --kiosk (idle time 180 s)\n"
    "\n"
    "Each pump of the help page's wait counts as a frame: a run whose frames end\n"
    "there says so on standard error, and its last CSV row is the frame that\n"
    "opened the page, as it stood.\n"
    "\n"
    "Exit status: 0 when the run ends, 2 when an argument is wrong or a file cannot\n"
    "be read or written.\n";

// Every failure: one line, "halvex-replay: <what>: <path>: <reason>", status 2.
[[noreturn]] void fail(const std::string& what, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "halvex-replay: %s: %s: %s\n", what.c_str(), path.c_str(), why.c_str());
    std::exit(2);
}

// A wrong argument: the same line, and where to read more.
[[noreturn]] void bad_argument(const std::string& option, const std::string& value, const std::string& why) {
    std::string shown = value.empty() ? option : option + ": " + value;
    std::fprintf(stderr, "halvex-replay: %s: %s\nTry 'halvex-replay --help' for more information.\n", shown.c_str(),
                 why.c_str());
    std::exit(2);
}

// The whole text as a whole number (sign allowed, blanks not), within [low, high].
// long long: long is 32 bits on Windows, too narrow for an unsigned seed's range.
long long whole_number(const std::string& option, const std::string& text, long long low, long long high) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size() || error == std::errc::invalid_argument)
        bad_argument(option, text, "not a whole number");
    if (error == std::errc::result_out_of_range || value < low || value > high)
        bad_argument(option, text, "must be from " + std::to_string(low) + " to " + std::to_string(high));
    return value;
}

frame_file parse_frame_file(const std::string& option, const std::string& arg) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq + 1 == arg.size()) bad_argument(option, arg, "not FRAME=FILE");
    long frame = static_cast<long>(whole_number(option, arg.substr(0, eq), 0, std::numeric_limits<long>::max()));
    return {frame, absolute_path(arg.substr(eq + 1))};
}

options parse_options(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) bad_argument(a, "(none)", "needs a value");
            return argv[++i];
        };
        if ((a == "--version" || a == "--help") && argc > 2) {
            bad_argument(a, argv[i == 1 ? 2 : 1], "takes no other argument");
        } else if (a == "--version") {
            std::printf("halvex-replay %s\n", HALVEX_VERSION);
            std::exit(0);
        } else if (a == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (a == "--keys") {
            o.keys = value();
        } else if (a == "--random-keys") {
            o.random_keys = true;
            o.seed = static_cast<unsigned>(whole_number(a, value(), 0, std::numeric_limits<unsigned>::max()));
        } else if (a == "--frames") {
            o.frames = static_cast<long>(whole_number(a, value(), 1, 100000000));
        } else if (a == "--frame-time") {
            std::string v = value();
            auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), o.frame_time);
            if (v.empty() || end != v.data() + v.size() || error != std::errc()) bad_argument(a, v, "not a number");
            if (!(o.frame_time > 0 && o.frame_time < 10)) bad_argument(a, v, "must be between 0 and 10 seconds");
        } else if (a == "--size") {
            std::string v = value();
            size_t x = v.find('x');
            if (x == std::string::npos) bad_argument(a, v, "not WxH");
            o.width = static_cast<int>(whole_number(a, v.substr(0, x), 1, 16384));
            o.height = static_cast<int>(whole_number(a, v.substr(x + 1), 1, 16384));
        } else if (a == "--scale") {
            o.scale = static_cast<int>(whole_number(a, value(), 1, max_scale));
        } else if (a == "--dir") {
            o.dir = value();
        } else if (a == "--csv") {
            o.csv = value();
        } else if (a == "--dump") {
            o.dumps.push_back(parse_frame_file(a, value()));
        } else if (a == "--shot") {
            o.shots.push_back(parse_frame_file(a, value()));
        } else if (a == "--png") {
            o.png = true;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--rss") {
            o.rss = true;
        } else if (double seconds = kiosk_argument(a); seconds != 0) {
            if (seconds < 0) bad_argument("--kiosk", a.substr(a.find('=') + 1), kiosk_argument_error);
            o.kiosk_seconds = seconds;
        } else {
            bad_argument(a, "", "unknown option");
        }
    }
    if (!o.keys.empty() && o.random_keys) bad_argument("--keys", o.keys, "--random-keys excludes it");
    return o;
}

// The keys a random script plays: every key the program acts on while held or
// once per press, except those that end the run (Escape, Q) and the pause keys:
// a press of one that comes while it is held is no press, so a random script
// cannot be sure to resume, and a run left standing still tests nothing. So
// the one-step key, which acts only while paused, is left out too, the
// demonstration keys, which would take the keys over from the script, the
// recording key, which writes files, and the measurement panel's, so a random
// run draws what it drew before the panel came. Ctrl,
// a modifier, is never played, so S toggles the scraper and never writes a
// screenshot. Tab and End, which act only in a chord with modifiers, and a
// second key of the same action (the main row's + and -) are left out, so
// every action is played as often as every other.
std::vector<uint8_t> random_keys() {
    std::vector<uint8_t> played;
    std::vector<std::string_view> actions;
    for (const key_description& k : bindings()) {
        bool acts = k.use == key_use::held || k.use == key_use::press;
        bool ends_run = k.code == vk::escape || k.code == 'Q';
        bool pauses = k.code == vk::pause || k.code == 'B' || k.code == 'N';
        bool demonstrates = k.code > vk::f1 && k.code <= vk::f1 + 8;
        bool records = k.code == 'E' || k.code == 'M';
        bool chord_only = k.code == vk::tab || k.code == vk::end;
        bool again = std::find(actions.begin(), actions.end(), k.action) != actions.end();
        if (acts && !ends_run && !pauses && !demonstrates && !records && !chord_only && !again) {
            played.push_back(k.code);
            actions.push_back(k.action);
        }
    }
    return played;
}

// Random presses and holds of the keys above, plus pointer drags. The help
// page waits for Space: every F1 is followed by a Space, as a person reads the
// page and leaves it, so a random script never leaves it open.
std::vector<script_event> random_script(unsigned seed, uint32_t ticks, bool touch) {
    const std::vector<uint8_t> keys = random_keys();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(keys.size()) - 1);
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<uint32_t> hold(1, 90);
    std::vector<script_event> events;
    for (uint32_t t = 0; t < ticks; t++) {
        double c = chance(rng);
        uint8_t key = keys[static_cast<size_t>(pick(rng))];
        if (c < 0.04) {
            events.push_back({t, script_action::press, key, 0, 0, 0});
            if (key == vk::f1) events.push_back({t + hold(rng), script_action::press, vk::space, 0, 0, 0});
        } else if (c < 0.07) {
            uint32_t up = t + hold(rng);
            events.push_back({t, script_action::down, key, 0, 0, 0});
            events.push_back({up, script_action::up, key, 0, 0, 0});
            if (key == vk::f1) events.push_back({up + 1, script_action::press, vk::space, 0, 0, 0});
        } else if (touch && c < 0.12) {
            events.push_back({t, script_action::mouse, 0, static_cast<int>(chance(rng) * screen_width),
                              static_cast<int>(chance(rng) * screen_height), chance(rng) < 0.5 ? 1 : 0});
        }
    }
    // A Space that came while F1 was still down did not close the page; this
    // last one, after every key is up again, does.
    events.push_back({ticks + 100, script_action::press, vk::space, 0, 0, 0});
    std::stable_sort(events.begin(), events.end(),
                     [](const script_event& a, const script_event& b) { return a.tick < b.tick; });
    return events;
}

long rss_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// A file written through stdio that is known to be whole only once closed.
void close_written(FILE* f, const char* what, const std::string& path) {
    bool failed = std::ferror(f) != 0;
    int error = errno;
    if (std::fclose(f) != 0) {
        failed = true;
        error = errno;
    }
    if (failed) fail(what, path, std::strerror(error ? error : EIO));
}

void write_dump(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) fail("cannot write dump", path, std::strerror(errno));
    std::fprintf(f, "x,y,xp,yp,momentum\n");
    for (int i = 0; i < beam.count; i++)
        std::fprintf(f, "%.17g,%.17g,%.17g,%.17g,%.17g\n", beam.x[i], beam.y[i], beam.xp[i], beam.yp[i],
                     beam.momentum[i]);
    close_written(f, "cannot write dump", path);
}

}  // namespace

int main(int argc, char** argv) {
    options o = parse_options(argc, argv);

    std::vector<script_event> events;
    if (!o.keys.empty()) {
        std::ifstream in(o.keys, std::ios::binary);
        std::error_code ec;
        if (std::filesystem::is_directory(o.keys, ec)) fail("cannot read key script", o.keys, "Is a directory");
        if (!in) fail("cannot read key script", o.keys, std::strerror(errno));
        std::stringstream text;
        text << in.rdbuf();
        input_script script = parse_input_script(text.str());
        if (!script.error.empty()) fail("bad key script", o.keys, script.error);
        events = std::move(script.events);
    }

    FILE* csv = nullptr;
    if (!o.csv.empty()) {
        csv = std::fopen(o.csv.c_str(), "w");
        if (!csv) fail("cannot write CSV", o.csv, std::strerror(errno));
    }
    std::string why;
    if (!make_folder(o.dir, &why)) fail("cannot make folder", o.dir, why);
    std::string dir = absolute_path(o.dir);

    use_headless_display();
    override_display_size(o.width, o.height);
    if (o.scale) override_scale(o.scale);
    if (o.kiosk_seconds > 0) enter_kiosk_mode(o.kiosk_seconds);
    if (o.random_keys) events = random_script(o.seed, static_cast<uint32_t>(o.frames) * 3, o.touch);
    input_use_script(events.data(), static_cast<uint32_t>(events.size()));

    std::vector<frame_capture> captures;
    for (const frame_file& s : o.shots) captures.push_back({s.frame, s.path.c_str()});
    start_options start;
    start.working_folder = dir.c_str();
    start.captures = captures;
    start.captures_as_png = o.png;
    start.virtual_frame_seconds = o.frame_time;
    frame_state state;
    if (!start_up(nullptr, start, state)) fail("cannot start", "--size", "the display reports no size");
    if (o.touch) beam.touch_screen = 1;

    if (csv) {
        std::fprintf(csv, "%s%s\n", figures_csv_columns, o.rss ? ",rss_kb" : "");
    }

    // One row, and the dumps due, for each frame; a frame the frames ran out
    // in (the help page's) is written as it stands.
    long previous_frame = -1;
    auto frame_done = [&](long frame) {
        for (const frame_file& d : o.dumps)
            if (frame_due(d.frame, frame, previous_frame)) write_dump(d.path);
        if (csv) {
            write_figures_csv_row(csv, frame, beam);
            if (o.rss) std::fprintf(csv, ",%ld", rss_kb());
            std::fputc('\n', csv);
        }
        previous_frame = frame;
    };

    frame_result result;
    for (long n = 0; n < o.frames; n++) {
        result = run_frame(state);
        if (result.captured_path && !result.captured.not_saved.empty())
            fail("cannot write shot", result.captured_path, result.captured.not_saved);
        if (result.captured_path && !result.captured.not_converted.empty())
            fail("cannot convert shot to PNG", result.captured_path, result.captured.not_converted);
        if (result.finished) frame_done(result.frame);
        if (result.quit) break;
    }
    if (!result.finished && !result.quit) {
        frame_done(result.frame);
        if (state.shown == screen::help_until_f1_up || state.shown == screen::help_until_space)
            std::fprintf(stderr, "halvex-replay: the %ld frames ended in the help page, which still waits for Space\n",
                         o.frames);
    }
    if (csv) close_written(csv, "cannot write CSV", o.csv);
    return 0;
}
