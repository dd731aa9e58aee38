// The game caption: the title and the goal, drawn every frame.
#pragma once

// The title, and the goal beneath it, one line per line break.
extern const char game_caption_text[];
extern const char game_goal_text[];

#include "app/views/layout.h"

void draw_game_caption();
// The title's extent, and the font the title and the goal are drawn in.
text_extent caption_extent();
extern const char caption_font[];
