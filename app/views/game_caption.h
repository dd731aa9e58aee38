// The game caption: the title and the goal, drawn every frame.
#pragma once

// The title, and the goal beneath it, one line per line break.
extern const char game_caption_text[];
extern const char game_goal_text[];

void draw_game_caption();
