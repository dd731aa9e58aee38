// The modal help page.
#pragma once

// The key list as the page shows it, one line per line break.
extern const char help_key_list[];

// Presents the frame so far, shows the help page and waits, pumping events,
// until F1 is up and Space is held, or the wait must end (pump_in_wait).
void show_help_screen();
// The page itself: "Key list:", the key list and the way back, in the current font.
void draw_help_page();
