// The ring view: a map of the whole ring that follows the beam.
#pragma once

void draw_ring_view(int path_colour, int focusing_colour, int defocusing_colour, int marker_colour,
                    double distance);
