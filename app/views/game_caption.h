// The game caption: the title and the goal, drawn every frame.
#pragma once

// The goal beneath the title, one line per line break.
extern const char game_goal_text[];

void draw_game_caption();
