// The measurement panel (key M): the beam's figures in letters a class can
// read from the back of the room (capitals at least a fortieth of the screen's
// height), and a 10 mm scale bar on the beam view.
#pragma once
#include "app/beam_state.h"

void toggle_measure_panel();
// While the panel is on: the figures at the bottom left and the scale bar under the pipe.
void draw_measure_panel(const beam_state& beam);
