// The modal help page and the game caption.
#pragma once

void show_help_screen();
void draw_game_caption();
