// The frame loop: start-up in its fixed order, then every frame's steps in
// order, paced to at least 12 ms a frame, with the simulation step taken from
// the real time the frame lasted.
#include "frame_loop.h"

#include <algorithm>
#include <cstdlib>

#include "collisions.h"
#include "controls.h"
#include "demo.h"
#include "distributions.h"
#include "key_bindings.h"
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

static const char window_title[] = "2D Beam Simulation [Halvex: steer and squeeze the beam]";
constexpr double frame_seconds = 0.012;

static unsigned sprite_texture;

static double* allocate_particle_array() {
    auto* a = static_cast<double*>(std::calloc(max_particles, sizeof(double)));
    if (!a) report_fatal("halvex", 1, "Out of memory for the particle arrays.", 0);
    return a;
}

static void set_start_state(frame_state& state);

bool start_up(void* instance, const start_options& options, frame_state& state) {
    if (options.virtual_frame_seconds > 0) use_virtual_clock(options.virtual_frame_seconds);
    state = frame_state{};
    state.captures = options.captures;
    state.captures_as_png = options.captures_as_png;

    beam.x = allocate_particle_array();
    beam.y = allocate_particle_array();
    beam.xp = allocate_particle_array();
    beam.yp = allocate_particle_array();
    beam.momentum = allocate_particle_array();

    describe_keys(bindings());
    window_step opened = open_window(window_title, instance);
    if (opened == window_step::no_display) return false;
    if (opened != window_step::ready) report_window_failure(opened);

    load_embedded_fonts();

    follow_screen_shape();

    if (options.working_folder) {
        set_working_dir(options.working_folder);
    } else {
        set_working_dir_to_program_folder();
        choose_file_folders();
    }

    load_lattice();
    init_collision_products(&beam.collision_products);
    sprite_texture = make_sprite_texture();
    beam.touch_screen = detect_touch_screen();

    state.previous_mouse_x = mouse_x;
    state.previous_mouse_buttons = mouse_buttons;

    if (screen_width == 0)
        report_fatal("halvex", 391, "GRAPHICS() macro not called at LOOP start, or no resolution specified", 0);

    pump_events();
    set_start_state(state);
    restart_kiosk_idle_time();
    return true;
}

// Every toggle, mode and speed as the program starts; the empty beam makes the
// next frame generate the reset beam.
static void set_start_state(frame_state& state) {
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
    state.next_lattice_mode = false;
    state.paused = false;
}

// Kiosk mode's reset after the idle time: the start-up state, with no
// collision products left from the beam before.
static void return_to_start_state(frame_state& state) {
    set_start_state(state);
    array_clear(&beam.collision_products);
    restart_kiosk_idle_time();
}

bool frame_due(long wanted, long frame, long previous) { return wanted > previous && wanted <= frame; }

// A frame's number, and the capture a tool asked of it, if any.
static void number_frame(frame_state& state) {
    state.previous_frame = state.frame;
    state.frame = static_cast<long>(input_tick()) - 1;
    state.capture_due = nullptr;
    for (const frame_capture& c : state.captures)
        if (frame_due(c.frame, state.frame, state.previous_frame)) state.capture_due = c.path;
}

// The capture due in this frame, of what it has drawn: taken once, when the
// frame is finished or, when the frame opens the help page, of the page,
// which is what the screen shows while the frame waits.
static void capture_due_frame(frame_state& state, frame_result& result) {
    if (!state.capture_due) return;
    result.captured_path = state.capture_due;
    result.captured = capture_framebuffer(state.capture_due, state.captures_as_png ? 1 : 0);
    state.capture_due = nullptr;
}

// One pump of the help page's wait, or none once its keys have come (F1 let
// go, then Space held): true when it pumped. A pump that ends the wait early
// (the window closing, kiosk mode's idle time over) takes the page down for
// the next call. A new size (a resize, a rotation) clears what was shown: the
// page is drawn again at it.
static bool pump_help_page(frame_state& state) {
    if (state.shown == screen::help_until_f1_up && !key_held(vk::f1)) state.shown = screen::help_until_space;
    if (state.shown == screen::help_until_space && key_held(vk::space)) return false;
    // The page draws nothing new, so it waits for input instead of spinning;
    // in kiosk mode the wait lasts a frame on halvex-replay's clock too, so
    // the idle time passes there as it does in real time.
    wait_for_input(frame_seconds, in_kiosk_mode());
    if (pump_events() || kiosk_idle()) {
        state.shown = screen::help_left;
        return true;
    }
    if (screen_width != state.page_width || screen_height != state.page_height) {
        state.page_width = screen_width;
        state.page_height = screen_height;
        draw_help_page();
        present_frame();
    }
    return true;
}

// The page over the frame that opened it: what the frame drew so far shows
// briefly, then the page, and the back buffer is clear. The F1 press that
// opened it is still held: its wait's first pump follows.
static void open_help_page(frame_state& state, frame_result& result) {
    present_frame();
    draw_help_page();
    capture_due_frame(state, result);
    present_frame();
    state.page_width = screen_width;
    state.page_height = screen_height;
    state.shown = screen::help_until_f1_up;
    pump_help_page(state);
}

static void draw_applied_magnets() {
    if (beam.dipole_kick != 0) draw_pole_symbols(beam.dipole_kick, 2);
    if (beam.quad_strength != 0) draw_pole_symbols(beam.quad_strength, 4);
    if (beam.sextupole_strength != 0) draw_pole_symbols(beam.sextupole_strength, 6);
    if (beam.octupole_strength != 0) draw_pole_symbols(beam.octupole_strength, 8);
}

// Everything before the beam is advanced: the magnet keys, what is drawn under
// the beam, the help page, the speed keys and a new beam. A new beam made
// while the run is under way restarts these steps with one more pump and a
// new t0. False when F1 opened the help page: the frame goes on after it
// (resuming, from the speed keys on).
static bool prepare_frame(frame_state& state, bool resuming, frame_result& result) {
    for (;;) {
        if (!resuming) {
            state.t0 = get_time();
            read_magnet_keys(&beam, state.previous_mouse_x, state.previous_mouse_buttons);
            draw_applied_magnets();

            beam.component = -1;
            beam.component_remaining = 1e20;
            beam.bend_active = false;
            if (beam.lattice_mode) {
                draw_ring_view(0x800080, 0x800000, 0x008080, 0xFFFFFF, beam.distance);
                locate_beam(&beam);
                draw_lattice_texts(&beam);
            }

            if (key_pressed(vk::f1)) {
                open_help_page(state, result);
                return false;
            }
        }
        resuming = false;
        apply_speed_keys(&beam);

        beam_kind kind;
        if (!choose_beam(&beam, &kind)) return true;
        generate_beam(&beam, kind);
        array_clear(&beam.collision_products);
        beam.count = max_particles;
        beam.peak_luminosity = 1e-6;
        if (beam.distance == 0) return true;
        pump_events();
        beam.previous_lattice_mode = beam.lattice_mode;
        beam.distance = 1e-6;
    }
}

// The frame's end, once its time has passed: the next step's length from the
// time the frame lasted, and the pump.
static void end_frame(frame_state& state, frame_result& result) {
    state.presented = false;
    const bool moved = !state.paused || state.stepping;
    double step = next_step(get_time() - state.t0, beam, key_held(vk::shift), moved);
    beam.step = step;
    beam.distance += step;

    result.finished = true;
    // A demonstration's first tick is this pump; it plays from the start-up state.
    const bool demo_begins = start_asked_demo();
    int quit = pump_events();
    follow_demo_end();
    result.quit = quit_keys_held(in_kiosk_mode()) || quit;
    // A recording under way at the end is ended as E ends it, so that the
    // browser, whose files go with the page, offers it too.
    if (result.quit && recording_on()) toggle_recording();
    if (!result.quit) {
        if (kiosk_idle() || demo_begins) return_to_start_state(state);
        beam.previous_lattice_mode = beam.lattice_mode;
        beam.lattice_mode = state.next_lattice_mode;
    }
    record_frame(state.frame, beam);
}

// The rest of the frame: the keys, the beam's step, every view, the
// presentation, the wait and the frame's end. Where the platform's own
// frames pace the program (the browser's), the frame ends at the next call
// once its time has passed.
static void finish_frame(frame_state& state, frame_result& result) {
    if (pause_pressed()) state.paused = !state.paused;
    const bool paused = state.paused;
    // A paused frame given one step (N) moves as a running frame.
    const bool moving = !paused || state.stepping;
    if (!moving) beam.step = 0;

    if (key_pressed('D')) toggle_momentum_spread(&beam);
    apply_mode_keys(&beam, &state.next_lattice_mode);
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
    draw_readouts(&beam, state.next_lattice_mode);

    update_luminosity(&beam);
    draw_game_caption();
    draw_luminosity_texts(&beam);
    const bool reset_pressed = beam.touch_screen && on_reset_button(mouse_x, mouse_y);
    draw_loss_and_reset(&beam, reset_pressed);
    if (reset_pressed) {
        press_reset_button(&beam);
        state.reset_touch_held = true;
    }
    draw_luminosity_bar(&beam);
    // A beam that stands still makes no new collisions.
    if (moving) spawn_collisions(&beam.collision_products, collision_count(beam.luminosity));
    draw_help_hint();
    draw_pause_notice(paused);
    draw_recording_notice();
    draw_measure_panel(beam);

    if (screenshot_requested()) save_screenshot("Halvex");
    capture_due_frame(state, result);

    if (!mouse_buttons) state.reset_touch_held = false;
    state.previous_mouse_x = mouse_x;
    state.previous_mouse_buttons = state.reset_touch_held ? 0 : mouse_buttons;

    present_frame();
    state.presented = true;
    if (pace_frame(state.t0, frame_seconds)) end_frame(state, result);
}

frame_result run_frame(frame_state& state) {
    frame_result result;
    if (state.presented) {
        result.frame = state.frame;
        if (!pace_frame(state.t0, frame_seconds)) return result;
        end_frame(state, result);
        if (result.quit) return result;
    }
    if (state.shown == screen::playing) {
        number_frame(state);
        apply_zoom_keys();
        follow_screen_shape();
        // What M, E and I turned on last frame has its place from this one on.
        layout_show(piece_reset, beam.touch_screen);
        layout_show(piece_lattice, beam.lattice_mode);
        layout_show(piece_bend_label, beam.lattice_mode);
        layout_show(piece_measure, measure_panel_on());
        layout_show(piece_recording, recording_on());
        place_beam_view(beam.phase_space_graphs_on);
        state.stepping = state.paused && start_one_step(&beam);
        if (prepare_frame(state, false, result)) finish_frame(state, result);
    } else if (state.shown == screen::help_left || !pump_help_page(state)) {
        // The page is down: the frame that opened it goes on.
        state.shown = screen::playing;
        if (prepare_frame(state, true, result)) finish_frame(state, result);
    }
    result.frame = state.frame;
    return result;
}
