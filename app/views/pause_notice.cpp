// The pause notice: one word in the caption's column, below the goal text and
// above where the phase-space graphs begin, so it covers neither the beam nor
// the readouts.
#include "pause_notice.h"

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/gfx_opengl.h"

void draw_pause_notice() {
    select_default_font();
    draw_text_at(0, static_cast<float>(0.42 * screen_height), "Paused", 0xFFFF00);
}
