// Controls: every key the program acts on and the touch drag, each tested at its
// frame step. Magnet keys act while held and are rebuilt from zero every
// frame; all other keys act once per press.
#include "controls.h"

#include <algorithm>
#include <cmath>

#include "distributions.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"
#include "transport.h"

constexpr double scraper_speed = 0.0005;  // metres per frame while an arrow is held

// The solenoid keys are read with the other magnet keys but only form the
// setting later in the frame; the help screen pumps events in between.
static int solenoid_keys;

static int held(int vk) { return key_held(vk) ? 1 : 0; }

void read_magnet_keys(beam_state* beam, int previous_mouse_x, int previous_mouse_buttons) {
    beam->dipole_kick = (held('2') - held('3')) / 30.0;
    beam->quad_strength = 2 * (held('4') - held('5'));
    beam->quad_strength += 2 * (held(vk::left) - held(vk::right));
    beam->sextupole_strength = 30 * (held('6') - held('7'));
    beam->octupole_strength = 900 * (held('8') - held('9'));
    beam->solenoid_strength = 0;
    // Ctrl+0 is the zoom's: with Ctrl, 0 applies no solenoid.
    solenoid_keys = held('O') - (key_held(vk::ctrl) ? 0 : held('0'));

    // A finger drag sideways tunes the quadrupole; on a screen under 250 pixels
    // wide the drag's scale has no whole-pixel divisor and the drag is ignored.
    int divisor = screen_width / 250;
    if (beam->touch_screen && mouse_buttons && previous_mouse_buttons && divisor > 0)
        beam->quad_strength += static_cast<double>(previous_mouse_x - mouse_x) / divisor;
}

// The key list says "+" and "-": a keyboard without a keypad has them on its
// main row, and they count as the keypad's do.
void apply_speed_keys(beam_state* beam) {
    if (key_held(vk::ctrl)) return;  // Ctrl with + and - is the zoom
    for (int k : {vk::add, vk::main_plus})
        if (key_pressed(k)) beam->speed *= 2;
    for (int k : {vk::subtract, vk::main_minus})
        if (key_pressed(k)) beam->speed *= 0.5;
}

static void toggle_fodo_mode(beam_state* beam, bool* next_lattice_mode) {
    beam->fodo_mode = !beam->fodo_mode;
    if (!beam->fodo_mode) {
        beam->count = 0;
        return;
    }
    fodo_beam(beam);
    beam->count = max_particles;
    beam->distance = 0;
    *next_lattice_mode = false;
}

void apply_mode_keys(beam_state* beam, bool* next_lattice_mode) {
    *next_lattice_mode = beam->lattice_mode;
    bool lattice_key = key_pressed('I');
    bool fodo_key = key_pressed('F');
    if (lattice_key && beam->lattice_mode) {
        *next_lattice_mode = false;
        beam->speed = 1.0;
        if (fodo_key) toggle_fodo_mode(beam, next_lattice_mode);
    } else if (lattice_key) {
        if (!fodo_key) {
            // The lattice's own K-V beam is made next frame, when the mode is in force.
            *next_lattice_mode = true;
            beam->fodo_mode = false;
            return;
        }
        beam->fodo_mode = false;
        toggle_fodo_mode(beam, next_lattice_mode);
    } else if (fodo_key) {
        toggle_fodo_mode(beam, next_lattice_mode);
    }
    if (beam->fodo_mode) add_fodo_quadrupole(beam);
}

// Particle 0 is the highlighted one: a randomly chosen particle is swapped there.
static void toggle_highlight(beam_state* beam) {
    if (beam->highlight_on) {
        beam->highlight_on = false;
        return;
    }
    double a = random_15();
    double b = random_15();
    auto j = static_cast<int>(std::floor(beam->count * (1.0 / 32768) * (a * (1.0 / 32768) + b)));
    if (j >= beam->count) j = beam->count > 0 ? beam->count - 1 : 0;
    std::swap(beam->x[0], beam->x[j]);
    std::swap(beam->y[0], beam->y[j]);
    std::swap(beam->xp[0], beam->xp[j]);
    std::swap(beam->yp[0], beam->yp[j]);
    std::swap(beam->momentum[0], beam->momentum[j]);
    beam->highlight_on = true;
}

void apply_toggle_keys(beam_state* beam) {
    if (key_pressed('H')) toggle_highlight(beam);
    if (key_pressed('A')) beam->phase_space_graphs_on = !beam->phase_space_graphs_on;
    if (key_pressed('L')) beam->luminous_particles_on = !beam->luminous_particles_on;
    if (key_pressed('S') && !key_held(vk::ctrl)) beam->scraper_on = !beam->scraper_on;
    if (key_pressed('C')) beam->space_charge_on = !beam->space_charge_on;
    beam->solenoid_strength = solenoid_keys;
}

void move_scraper(beam_state* beam) {
    if (!beam->scraper_on) return;
    if (key_held(vk::left)) beam->scraper_position = std::max(0.0, beam->scraper_position - scraper_speed);
    if (key_held(vk::right)) beam->scraper_position = std::min(beam->scraper_position + scraper_speed, scraper_limit);
}

bool screenshot_requested() { return key_pressed('S') && key_held(vk::ctrl); }

bool pause_pressed() { return key_pressed(vk::pause) || key_pressed('B'); }

bool quit_keys_held(bool kiosk) {
    if (kiosk) return key_held(vk::ctrl) && key_held(vk::alt) && key_held(vk::end);
    return key_held(vk::escape) || key_held('Q');
}

void press_reset_button(beam_state* beam) {
    beam->count = 0;
    set_cursor_pos(screen_width / 2, screen_height / 2);
}
