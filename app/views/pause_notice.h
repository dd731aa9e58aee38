// The notice shown while the simulation is paused.
#pragma once

void draw_pause_notice();
