// The platform's own state, for the neutral files, their tests and the tools
// that drive the frame loop (halvex-replay); the program itself never needs
// it. The input snapshots and flags are written here only by the pump, the
// focus messages and the close sequence; a test sets them as those would.
#pragma once
#include <cstdint>

#include "backend.h"

// The keyboard snapshots, indexed by Windows virtual-key code; bit 7 set
// means down: this pump's and the one before.
uint8_t (&key_state())[256];
uint8_t (&prev_key_state())[256];
int& mouse_latch();          // set until every button has been up once
int& quit_requested();       // set by the quit message and the close sequence
uint8_t& minimise_pending();  // set by Alt+Tab or a lost focus until the window is found minimised

// The Win32 backend's reading of the digitizer flags GetSystemMetrics gives.
touch_screen touch_from_digitizer(int flags);
