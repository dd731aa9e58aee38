// The pause notice: one word in the caption's font, where the layout puts it
// (in the caption's column under the goal where there is room), or in the
// page's own text where the page shows the caption and the goal.
#include "pause_notice.h"

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/services.h"

static const char notice[] = "Paused";
static const char notice_font[] = "captionfont";

void draw_pause_notice(bool paused) {
    if (current_layout().page_texts) {
        tell_page_pause(paused ? notice : "");
        return;
    }
    if (!paused) return;
    const text_place at = current_layout().at[piece_pause];
    select_font(notice_font);
    draw_text_at(at.x, at.y, notice, 0xFFFF00);
    select_default_font();
}

text_extent pause_extent() {
    const text_font font = find_text_font(notice_font);
    return {measure_text(font, notice), static_cast<float>(font.line_height)};
}
