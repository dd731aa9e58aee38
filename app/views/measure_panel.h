// The measurement panel (key M): the beam's figures in letters a class can
// read from the back of the room (capitals at least a fortieth of the screen's
// height), and a 10 mm scale bar on the beam view.
#pragma once
#include "app/beam_state.h"
#include "app/views/layout.h"

void toggle_measure_panel();
// While the panel is on: the figures where the layout puts them (the bottom
// left corner unless that is taken) and the scale bar under the pipe.
void draw_measure_panel(const beam_state& beam);
// The panel's place in the bottom left corner of a screen height high, and
// the room its lines take at their widest.
text_place measure_panel_place(int height);
text_extent measure_panel_extent(int height);
