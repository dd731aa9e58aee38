// The pause notice: one word in the caption's font, in the caption's column
// a line below the goal text (14 lines down), and never lower than a line
// above the screen's middle, where the phase-space graphs begin.
#include "pause_notice.h"

#include <algorithm>

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/window.h"

void draw_pause_notice() {
    select_font("captionfont");
    int y = std::min(14 * current_line_height, screen_height / 2 - current_line_height);
    draw_text_at(0, static_cast<float>(y), "Paused", 0xFFFF00);
    select_default_font();
}
