// The frame loop: start-up in its fixed order, then every frame's steps in
// order, paced to at least 12 ms a frame, with the simulation step taken from
// the real time the frame lasted.
#include "frame_loop.h"

#include <cstdlib>

#include "collisions.h"
#include "controls.h"
#include "demo.h"
#include "distributions.h"
#include "kiosk.h"
#include "lattice.h"
#include "one_step.h"
#include "recording.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"
#include "support/report/report.h"
#include "transport.h"
#include "zoom.h"
#include "views/beam_view.h"
#include "views/game_caption.h"
#include "views/help_screen.h"
#include "views/layout.h"
#include "views/measure_panel.h"
#include "views/pause_notice.h"
#include "views/phase_space.h"
#include "views/readouts.h"
#include "views/ring_view.h"

beam_state beam;
const char* working_folder = nullptr;
long wait_pumps_left = -1;
bool wait_cut_short = false;

static const char window_title[] = "2D Beam Simulation [Halvex: steer and squeeze the beam]";
constexpr double frame_seconds = 0.012;

static bool next_lattice_mode;
static int previous_mouse_x;
static int previous_mouse_buttons;
static unsigned sprite_texture;
// Paused: frames are drawn and keys read as always, but the beam's step is zero.
static bool paused;

static double* allocate_particle_array() {
    auto* a = static_cast<double*>(std::calloc(max_particles, sizeof(double)));
    if (!a) report_fatal("halvex", 1, "Out of memory for the particle arrays.", 0);
    return a;
}

static void set_start_state();

bool start_up(void* instance) {
    beam.x = allocate_particle_array();
    beam.y = allocate_particle_array();
    beam.xp = allocate_particle_array();
    beam.yp = allocate_particle_array();
    beam.momentum = allocate_particle_array();

    window_step opened = open_window(window_title, instance);
    if (opened == window_step::no_display) return false;
    if (opened != window_step::ready) report_window_failure(opened);

    load_font_from_memory(font_blob_ncgibig, font_blob_ncgibig_size, "ncgibig");
    load_font_from_memory(font_blob_ncgismall, font_blob_ncgismall_size, "ncgismall");
    load_font_from_memory(font_blob_captionfont, font_blob_captionfont_size, "captionfont");

    follow_screen_shape();

    if (working_folder) {
        set_working_dir(working_folder);
    } else {
        set_working_dir_to_program_folder();
        choose_file_folders();
    }

    load_lattice();
    init_collision_products(&beam.collision_products);
    sprite_texture = make_sprite_texture();
    beam.touch_screen = detect_touch_screen();

    previous_mouse_x = mouse_x;
    previous_mouse_buttons = mouse_buttons;

    if (screen_width == 0)
        report_fatal("halvex", 391, "GRAPHICS() macro not called at LOOP start, or no resolution specified", 0);

    pump_events();
    set_start_state();
    restart_kiosk_idle_time();
    return true;
}

// Every toggle, mode and speed as the program starts; the empty beam makes the
// next frame generate the reset beam.
static void set_start_state() {
    beam.count = 0;
    beam.distance = 0;
    beam.step = 0.01;
    beam.speed = 1.0;
    beam.momentum_spread = 0;
    beam.scraper_position = 0.03;
    beam.peak_luminosity = 1e-6;
    beam.lattice_mode = beam.previous_lattice_mode = beam.fodo_mode = false;
    beam.space_charge_on = beam.scraper_on = beam.highlight_on = false;
    beam.phase_space_graphs_on = beam.luminous_particles_on = false;
    next_lattice_mode = false;
    paused = false;
}

// Kiosk mode's reset after the idle time: the start-up state, with no
// collision products left from the beam before.
static void return_to_start_state() {
    set_start_state();
    array_clear(&beam.collision_products);
    restart_kiosk_idle_time();
}

static void draw_applied_magnets() {
    if (beam.dipole_kick != 0) draw_pole_symbols(beam.dipole_kick, 2);
    if (beam.quad_strength != 0) draw_pole_symbols(beam.quad_strength, 4);
    if (beam.sextupole_strength != 0) draw_pole_symbols(beam.sextupole_strength, 6);
    if (beam.octupole_strength != 0) draw_pole_symbols(beam.octupole_strength, 8);
}

// Everything before the beam is advanced: the clock, the magnet keys, what is
// drawn under the beam, the help page, the speed keys and a new beam. A new beam made while
// the run is under way restarts these steps with one more pump and a new t0.
static double prepare_frame() {
    for (;;) {
        double t0 = get_time();
        read_magnet_keys(&beam, previous_mouse_x, previous_mouse_buttons);
        draw_applied_magnets();

        beam.component = -1;
        beam.component_remaining = 1e20;
        beam.bend_active = false;
        if (beam.lattice_mode) {
            draw_ring_view(0x800080, 0x800000, 0x008080, 0xFFFFFF, beam.distance);
            locate_beam(&beam);
            draw_lattice_texts(&beam);
        }

        if (key_pressed(vk::f1)) show_help_screen();
        apply_speed_keys(&beam);

        beam_kind kind;
        if (!choose_beam(&beam, &kind)) return t0;
        generate_beam(&beam, kind);
        array_clear(&beam.collision_products);
        beam.count = max_particles;
        beam.peak_luminosity = 1e-6;
        if (beam.distance == 0) return t0;
        pump_events();
        beam.previous_lattice_mode = beam.lattice_mode;
        beam.distance = 1e-6;
    }
}

bool run_frame() {
    long frame_number = static_cast<long>(input_tick()) - 1;
    apply_zoom_keys();
    follow_screen_shape();
    place_beam_view(beam.phase_space_graphs_on);
    // A paused frame given one step (N) moves as a running frame and stays paused.
    bool stepping = paused && start_one_step(&beam);

    double t0 = prepare_frame();
    if (pause_pressed()) paused = !paused;
    bool moving = !paused || stepping;
    if (!moving) beam.step = 0;

    if (key_pressed('D')) toggle_momentum_spread(&beam);
    apply_mode_keys(&beam, &next_lattice_mode);
    apply_toggle_keys(&beam);
    if (key_pressed('E')) toggle_recording();
    if (key_pressed('M')) toggle_measure_panel();

    if (beam.space_charge_on && beam.count > 0) apply_space_charge(&beam);
    if (beam.count > 0)
        track_step(&beam);
    else
        beam.mean_x2 = beam.mean_y2 = 0;

    draw_aperture(static_cast<float>(view_centre_y), static_cast<float>(aperture_radius),
                  static_cast<float>(view_scale));
    draw_beam_view(&beam, sprite_texture);
    if (beam.scraper_on) {
        draw_scraper(&beam);
        if (moving) move_scraper(&beam);
    }
    if (beam.phase_space_graphs_on)
        draw_phase_space_panel(beam.x, beam.y, beam.xp, beam.yp, beam.momentum, beam.count, beam.highlight_on,
                               view_scale, 2 * view_scale, beam.momentum_spread);
    draw_collision_products(&beam.collision_products);
    draw_readouts(&beam, next_lattice_mode);

    update_luminosity(&beam);
    draw_game_caption();
    draw_luminosity_texts(&beam);
    draw_loss_and_reset(&beam);
    draw_luminosity_bar(&beam);
    // A beam that stands still makes no new collisions.
    if (moving) spawn_collisions(&beam.collision_products, collision_count(beam.luminosity));
    draw_help_hint();
    if (paused) draw_pause_notice();
    draw_recording_notice();
    draw_measure_panel(beam);

    if (screenshot_requested()) save_screenshot("Halvex");
    capture_requested_frame();

    previous_mouse_x = mouse_x;
    previous_mouse_buttons = mouse_buttons;

    present_frame();
    pace_frame(t0, frame_seconds);

    double step = next_step(get_time() - t0, beam, key_held(vk::shift), moving);
    beam.step = step;
    beam.distance += step;

    // A demonstration's first tick is this pump; it plays from the start-up state.
    bool demo_begins = start_asked_demo();
    int quit = pump_events();
    follow_demo_end();
    bool ending = quit_keys_held(in_kiosk_mode()) || quit;
    if (!ending) {
        if (kiosk_idle() || demo_begins) return_to_start_state();
        beam.previous_lattice_mode = beam.lattice_mode;
        beam.lattice_mode = next_lattice_mode;
    }
    record_frame(frame_number, beam);
    return ending;
}

bool pump_in_wait() {
    if (wait_pumps_left == 0) {
        wait_cut_short = true;
        return false;
    }
    if (wait_pumps_left > 0) wait_pumps_left--;
    // In kiosk mode the wait is paced as frames are, so the idle time passes
    // on halvex-replay's clock too, which only paced frames advance.
    if (in_kiosk_mode()) pace_frame(get_time(), frame_seconds);
    if (pump_events()) return false;
    return !kiosk_idle();
}

void run_frame_loop(const char* command_line, void* instance) {
    (void)command_line;  // the arguments were read by the entry point
    if (!start_up(instance)) return;
    while (!run_frame()) {
    }
}
