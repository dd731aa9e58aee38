// The measurement panel (key M): the beam's figures in letters a class can
// read from the back of the room (capitals at least a fortieth of the screen's
// height), and a 10 mm scale bar on the beam view.
#pragma once
#include "app/beam_state.h"
#include "app/views/layout.h"

void toggle_measure_panel();
// Whether M has the panel on; the layout is told so as each frame starts.
bool measure_panel_on();
// While the layout holds the panel's place: the figures there and the scale
// bar under the pipe.
void draw_measure_panel(const beam_state& beam);
// The scale bar alone, inside the pipe's disc at every size.
void draw_scale_bar();
// The figures alone, where the layout puts them.
void draw_measure_figures(const beam_state& beam);

// The panel's line height on a screen of this many logical pixels.
int measure_panel_line_height(int width, int height);
// The figures' extent at their widest.
text_extent measure_panel_extent();
