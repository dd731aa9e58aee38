// The ring view: a map of the whole ring that follows the beam.
#pragma once

#include "app/views/layout.h"

// Within the layout's box for the map, around its anchor.
void draw_ring_view(int path_colour, int focusing_colour, int defocusing_colour, int marker_colour,
                    double distance);
// Within the given box, around the given anchor.
void draw_ring_view_within(const layout_box& box, text_place anchor, int path_colour, int focusing_colour,
                           int defocusing_colour, int marker_colour, double distance);
