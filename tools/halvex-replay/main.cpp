// halvex-replay: the program's own start-up and frame loop, driven by an input
// script instead of the keyboard and by a virtual clock in which every frame
// lasts the same time, drawing under a display-less video driver. Two runs of
// the same script give the same figures bit for bit. Used to record
// demonstrations (--shot) and to analyse a run (--csv, --dump).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "support/gfx_opengl/capture.h"
#include "support/gfx_opengl/gfx_opengl.h"
#include "support/gfx_opengl/input_script.h"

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
    std::string dir = ".";
    std::string csv;
    std::vector<frame_file> dumps;
    std::vector<frame_file> shots;
    bool png = false;
    bool touch = false;
    bool rss = false;
    bool random_keys = false;
    unsigned seed = 0;
};

const char usage[] =
    "usage: halvex-replay [--keys FILE | --random-keys SEED] [--frames N] [--frame-time S]\n"
    "                     [--size WxH] [--dir DIR] [--csv FILE] [--dump FRAME=FILE]...\n"
    "                     [--shot FRAME=FILE.bmp]... [--png] [--touch] [--rss]\n"
    "       halvex-replay --version\n";

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "halvex-replay: %s\n%s", why.c_str(), usage);
    std::exit(2);
}

frame_file parse_frame_file(const std::string& arg) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size()) fail("expected FRAME=FILE, got " + arg);
    char* end;
    long frame = std::strtol(arg.c_str(), &end, 10);
    if (end != arg.c_str() + eq || frame < 0) fail("bad frame number in " + arg);
    return {frame, std::filesystem::absolute(arg.substr(eq + 1)).string()};
}

options parse_options(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--version" && argc == 2) {
            std::printf("halvex-replay %s\n", HALVEX_VERSION);
            std::exit(0);
        } else if (a == "--keys") {
            o.keys = value();
        } else if (a == "--random-keys") {
            o.random_keys = true;
            o.seed = static_cast<unsigned>(std::strtoul(value().c_str(), nullptr, 10));
        } else if (a == "--frames") {
            o.frames = std::strtol(value().c_str(), nullptr, 10);
            if (o.frames < 1) fail("--frames must be at least 1");
        } else if (a == "--frame-time") {
            o.frame_time = std::strtod(value().c_str(), nullptr);
            if (!(o.frame_time > 0 && o.frame_time < 10)) fail("--frame-time must be between 0 and 10 seconds");
        } else if (a == "--size") {
            std::string v = value();
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 1 || o.height < 1 ||
                o.width > 16384 || o.height > 16384)
                fail("--size must be WxH");
        } else if (a == "--dir") {
            o.dir = value();
        } else if (a == "--csv") {
            o.csv = value();
        } else if (a == "--dump") {
            o.dumps.push_back(parse_frame_file(value()));
        } else if (a == "--shot") {
            o.shots.push_back(parse_frame_file(value()));
        } else if (a == "--png") {
            o.png = true;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--rss") {
            o.rss = true;
        } else {
            fail("unknown option " + a);
        }
    }
    if (!o.keys.empty() && o.random_keys) fail("--keys and --random-keys exclude each other");
    return o;
}

// Random presses and holds of every key the program reacts to, except those
// that end the run (Escape, Q) or write files (Ctrl+S), plus pointer drags.
// The help page waits for Space: every F1 is followed by a Space, as a person
// reads the page and leaves it, so a random script never leaves it open.
std::vector<script_event> random_script(unsigned seed, uint32_t ticks, bool touch) {
    static constexpr uint8_t keys[] = {'2', '3', '4', '5', '6', '7', '8', '9', 'O', '0', 'P', 'K', 'W', 'G',
                                       vk::space, 'D', 'I', 'F', 'H', 'A', 'L', 'S', 'C', 'R', vk::shift,
                                       vk::left, vk::right, vk::add, vk::subtract, vk::f1};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, sizeof keys - 1);
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<uint32_t> hold(1, 90);
    std::vector<script_event> events;
    for (uint32_t t = 0; t < ticks; t++) {
        double c = chance(rng);
        uint8_t key = keys[pick(rng)];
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

void write_dump(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) fail("cannot write " + path);
    std::fprintf(f, "x,y,xp,yp,momentum\n");
    for (int i = 0; i < beam.count; i++)
        std::fprintf(f, "%.17g,%.17g,%.17g,%.17g,%.17g\n", beam.x[i], beam.y[i], beam.xp[i], beam.yp[i],
                     beam.momentum[i]);
    std::fclose(f);
}

// The frame whose number is wanted, or the first one after it when that number
// was skipped (a frame that pumped more than once).
bool due(const frame_file& f, long frame, long previous_frame) { return f.frame > previous_frame && f.frame <= frame; }

}  // namespace

int main(int argc, char** argv) {
    options o = parse_options(argc, argv);

    std::vector<script_event> events;
    if (!o.keys.empty()) {
        std::ifstream in(o.keys, std::ios::binary);
        if (!in) fail("cannot read " + o.keys);
        std::stringstream text;
        text << in.rdbuf();
        input_script script = parse_input_script(text.str());
        if (!script.error.empty()) fail(o.keys + ": " + script.error);
        events = std::move(script.events);
    }

    FILE* csv = nullptr;
    if (!o.csv.empty()) {
        csv = std::fopen(o.csv.c_str(), "w");
        if (!csv) fail("cannot write " + o.csv);
    }
    std::filesystem::create_directories(o.dir);
    std::string dir = std::filesystem::absolute(o.dir).string();
    working_folder = dir.c_str();

    use_headless_display();
    override_display_size(o.width, o.height);
    use_virtual_clock(o.frame_time);
    if (o.random_keys) events = random_script(o.seed, static_cast<uint32_t>(o.frames) * 3, o.touch);
    input_use_script(events.data(), static_cast<uint32_t>(events.size()));

    if (!start_up(nullptr)) fail("the display reports no size");
    if (o.touch) beam.touch_screen = 1;

    if (csv) {
        std::fprintf(csv,
                     "frame,distance,step,speed,count,mean_x2,mean_y2,luminosity,peak_luminosity,component,"
                     "component_remaining,lattice_mode,fodo_mode,space_charge_on,momentum_spread,"
                     "collision_products%s\n",
                     o.rss ? ",rss_kb" : "");
    }

    long previous_frame = -1;
    for (long i = 0; i < o.frames; i++) {
        long frame = static_cast<long>(input_tick()) - 1;
        frame_capture_name = nullptr;
        for (const frame_file& s : o.shots)
            if (due(s, frame, previous_frame)) frame_capture_name = s.path.c_str();
        frame_capture_png = o.png;

        bool quit = run_frame();

        for (const frame_file& d : o.dumps)
            if (due(d, frame, previous_frame)) write_dump(d.path);
        if (csv) {
            std::fprintf(csv, "%ld,%.17g,%.17g,%.17g,%d,%.17g,%.17g,%.17g,%.17g,%d,%.17g,%d,%d,%d,%.17g,%u", frame,
                         beam.distance, beam.step, beam.speed, beam.count, beam.mean_x2, beam.mean_y2,
                         beam.luminosity, beam.peak_luminosity, beam.component, beam.component_remaining,
                         beam.lattice_mode, beam.fodo_mode, beam.space_charge_on, beam.momentum_spread,
                         beam.collision_products.count);
            if (o.rss) std::fprintf(csv, ",%ld", rss_kb());
            std::fputc('\n', csv);
        }
        previous_frame = frame;
        if (quit) break;
    }
    if (csv) std::fclose(csv);
    return 0;
}
