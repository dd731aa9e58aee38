// Where every view draws: one rule places the caption and goal, the right-hand
// column (mode labels, magnet readouts, luminosity, peak, loss, Reset), the
// lattice texts, the phase-space statistics, the help hint and the help page
// from the fonts' line heights and the screen's size, and sizes the beam view
// so that the pipe's disc stays clear of every text.
//
// On a screen at least 540 pixels high and at least 16:10 wide the fixed
// placement is used: the caption at the top left, the readouts from three
// quarters of the width, the help page at (100, 90). Anywhere else (a phone,
// a small window, 4:3, portrait) the compact placement packs the texts into
// the corners, wraps the goal and the key list where a line is wider than the
// screen allows, drops the goal's blank lines, or on the smallest screens the
// goal itself, where it and the readouts cannot both fit, splits the key list
// into columns when it is too tall, and gives the beam view the largest disc
// the texts leave free.
#pragma once

constexpr int layout_min_height = 540;
// Width to height ratio from which the fixed placement is kept, as a fraction.
constexpr int layout_min_ratio_width = 16, layout_min_ratio_height = 10;

// Rows below the readout origin of each line of the right-hand column; the
// luminosity texts' rows follow from their font's line height.
constexpr float readout_rows[4] = {0, 10, 20, 35};
constexpr float lattice_rows[4] = {0, 20, 30, 40};

constexpr int help_max_columns = 4;
constexpr int layout_text_size = 1200;

struct text_place {
    float x, y;
};

struct help_layout {
    text_place title, press;
    int columns;
    text_place column[help_max_columns];
    // Each column's lines, ready to draw: the key list itself on the fixed
    // page, else its lines wrapped and split.
    char text[help_max_columns][layout_text_size];
};

struct screen_layout {
    int width = -1, height = -1;  // the size it was made for; none yet
    bool compact;
    // The page around the program shows the caption, the goal and the key
    // list (a browser on a phone or a tablet): the compact placement leaves
    // them out, puts the column at the top right and gives the pipe the rest,
    // and the phase-space graphs a place of their own beside it.
    bool page_texts;
    text_place caption, goal;
    char goal_text[layout_text_size];  // the goal, wrapped where the screen needs it
    text_place mode_label, bend_label;
    // The right-hand column's texts start at right_x, or end at the screen's
    // edge where they are wider than the room left there.
    float right_x;
    float readout_y, luminosity_y;
    text_place reset;
    text_place lattice;
    text_place statistics;
    text_place hint;
    // Compact placement only: the beam view's centre and radius in pixels
    // (the pipe's wall included), without and with the phase-space panel.
    int beam_x, beam_y, beam_radius;
    int panel_beam_x, panel_beam_y, panel_beam_radius;
    help_layout help;
};

// The layout for the screen's current size, made again when the size changes.
// Needs the three fonts loaded.
const screen_layout& current_layout();

// The beam view's geometry for this frame (view_centre_x, view_centre_y,
// view_scale), with or without the phase-space panel.
void place_beam_view(bool phase_space_panel);

// Where collision products start and are drawn from.
text_place collision_centre();
