// Demonstrations: the built-in exercises, the script --demo names, and the
// switch of input and clock while one plays.
#include "demo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "distributions.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/input_script.h"

extern const unsigned char exercise_01[], exercise_02[], exercise_03[], exercise_04[], exercise_05[],
    exercise_06[], exercise_07[], exercise_08[];
extern const unsigned exercise_01_size, exercise_02_size, exercise_03_size, exercise_04_size, exercise_05_size,
    exercise_06_size, exercise_07_size, exercise_08_size;

namespace {

struct exercise {
    std::string_view name;
    const unsigned char* text;
    const unsigned& size;
};

// docs/exercises, in the handout's order: F2 plays the first.
const exercise exercises[] = {
    {"01-steering", exercise_01, exercise_01_size},       {"02-quadrupole", exercise_02, exercise_02_size},
    {"03-focus", exercise_03, exercise_03_size},          {"04-phase-space", exercise_04, exercise_04_size},
    {"05-fodo", exercise_05, exercise_05_size},           {"06-momentum", exercise_06, exercise_06_size},
    {"07-space-charge", exercise_07, exercise_07_size},   {"08-scraper", exercise_08, exercise_08_size},
};
constexpr int f2 = vk::f1 + 1;

// The frame loop's own frame length, the replay's default: every frame the same step.
constexpr double demo_frame_seconds = 0.012;

std::vector<script_event> playing;  // the events input plays from
std::vector<script_event> at_start;  // --demo's, until the first frame plays them
bool start_pending = false;
bool own_clock = false;  // the demonstration switched the live window to the virtual clock

std::string_view text_of(const exercise& e) { return {reinterpret_cast<const char*>(e.text), e.size}; }

void play(std::vector<script_event> events) {
    playing = std::move(events);
    // E, the recording key, records a demonstration without ending it.
    input_play_demo(playing.data(), static_cast<uint32_t>(playing.size()), 'E');
    // The clock starts again at 0, as a replay's does, so every step is the
    // replay's to the last bit.
    if (virtual_clock_in_use()) {
        restart_virtual_clock();
    } else {
        use_virtual_clock_in_real_time(demo_frame_seconds);
        own_clock = true;
    }
    // The beams a demonstration makes are the ones the program makes as it starts.
    reset_random(1);
}

}  // namespace

bool choose_start_demo(const std::string& name_or_path, std::string* why) {
    std::string text;
    bool found = false;
    for (const exercise& e : exercises)
        if (e.name == name_or_path) {
            text = std::string(text_of(e));
            found = true;
        }
    if (!found) {
        std::ifstream in(name_or_path, std::ios::binary);
        if (!in) {
            *why = std::strerror(errno);
            return false;
        }
        std::stringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    input_script script = parse_input_script(text);
    if (!script.error.empty()) {
        *why = script.error;
        return false;
    }
    at_start = std::move(script.events);
    start_pending = true;
    return true;
}

bool start_asked_demo() {
    if (start_pending) {
        start_pending = false;
        play(std::move(at_start));
        return true;
    }
    for (int i = 0; i < 8; i++) {
        if (!key_pressed(f2 + i)) continue;
        input_script script = parse_input_script(text_of(exercises[i]));
        play(std::move(script.events));
        return true;
    }
    return false;
}

void follow_demo_end() {
    if (!own_clock || input_demo_playing()) return;
    use_real_clock();
    own_clock = false;
}
