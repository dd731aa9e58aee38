// The game caption: "Particle Beam Focussing Game" and the goal beneath it,
// drawn every frame in the caption font.
#include "game_caption.h"

#include <cstring>

#include "app/views/layout.h"
#include "support/bitmapfonts/bitmapfonts.h"

// Draws the title and the goal in one font, at places the layout chooses, and measures the title
// for that layout. The goal text here is the source the layout copies or wraps into its own
// buffer, and drawing reads that buffer.
const char game_goal_text[] =
    "Goal: to make the beam as small\nas possible to create collisions.\n\n"
    "The left/right arrow keys apply\n'quadrupole' magnets to change\nthe beam shape.\n\n"
    "'Luminosity' of collisions is shown\nat the right of the screen.\n\n"
    "Press Space Bar to reset.";

const char caption_font[] = "captionfont";
const char game_caption_text[] = "Particle Beam Focussing Game";

void draw_game_caption() {
    const screen_layout& layout = current_layout();
    if (layout.page_texts) return;
    select_font(caption_font);
    begin_text();
    draw_text(layout.at[piece_caption].x, layout.at[piece_caption].y, game_caption_text, 0xFFFFFF);
    // The layout's copy may hold extra line breaks, or be empty where the goal found no room; the
    // length includes the terminating zero.
    draw_text(layout.at[piece_goal].x, layout.at[piece_goal].y, {layout.goal_text, std::strlen(layout.goal_text) + 1},
              0x80C080);
    end_text();
    select_default_font();
}

text_extent caption_extent() {
    const text_font font = find_text_font(caption_font);
    return {measure_text(font, game_caption_text), static_cast<float>(font.line_height)};
}
