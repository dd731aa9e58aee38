// Controls: what the keys and the touch drag do. Each function is one frame step's
// share of the keys, called by the frame loop at that step.
#pragma once
#include "beam_state.h"

// Magnet keys and the touch drag into this frame's magnet settings.
void read_magnet_keys(beam_state* beam, int previous_mouse_x, int previous_mouse_buttons);
void apply_speed_keys(beam_state* beam);
// Keys I and F; may make the FODO beam. Adds the FODO quadrupole in FODO mode.
void apply_mode_keys(beam_state* beam, bool* next_lattice_mode);
// Keys H, A, L, S (without Ctrl), C and the solenoid keys.
void apply_toggle_keys(beam_state* beam);
void move_scraper(beam_state* beam);
// The Reset button pressed (on a touch screen): the beam emptied, so the next
// frame makes the reset beam, and the pointer moved off the button, so that
// beam is not reset again at once.
void press_reset_button(beam_state* beam);
bool screenshot_requested();
bool pause_pressed();
// Escape or Q; in kiosk mode only the operator's chord, Ctrl+Alt+End.
bool quit_keys_held(bool kiosk);
