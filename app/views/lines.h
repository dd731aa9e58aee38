// One-colour drawing every view shares: the current GL colour from a 0xRRGGBB
// value, and a single line segment drawn with lighting off.
#pragma once

void set_colour(int colour);
// Notes whether lighting is on, turns it off for the segment and back on only
// if it was on.
void draw_coloured_line(double x1, double y1, double x2, double y2, int colour);
