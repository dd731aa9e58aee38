// Kiosk mode, for a machine left running at an open day: a visitor's quit
// keys do nothing, an operator's chord (Ctrl+Alt+End) or the window's close
// request ends the program, and after a while with no input the program goes
// back to its start-up state.
#pragma once
#include <string_view>

constexpr double kiosk_default_idle_seconds = 180;

// The idle time an argument asks for: "--kiosk" the default, "--kiosk=SECONDS"
// that many seconds; -1 when SECONDS is not a whole number from 1 to 86400,
// and 0 when the argument is not --kiosk at all.
double kiosk_argument(std::string_view argument);
constexpr const char kiosk_argument_error[] = "not a whole number of seconds from 1 to 86400";

// Turns kiosk mode on, with the idle time before the reset.
void enter_kiosk_mode(double idle_seconds);
bool in_kiosk_mode();
// After a pump: true when kiosk mode is on and no key, touch or mouse input
// has come for the idle time (a held key counts as input while it is held).
bool kiosk_idle();
// Counts the idle time from now (at start-up and after the reset).
void restart_kiosk_idle_time();
