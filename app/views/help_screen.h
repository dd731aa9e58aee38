// The help page: the key list and the way back to the simulation.
#pragma once

// The key list as the page shows it, one line per line break.
extern const char help_key_list[];

// The page itself: "Key list:", the key list and the way back, in the current font.
void draw_help_page();
