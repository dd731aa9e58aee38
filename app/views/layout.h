// Where every view draws: one rule places every text the frame can show (the
// caption and goal, the mode labels, the bend line, the magnet readouts, the
// luminosity figures and beam loss, the Reset label, the lattice texts, the
// phase-space statistics, the help hint, the pause notice, the measurement
// panel and the recording notice), the
// phase-space graphs, the ring map and the help page, and sizes the beam view
// so that the pipe's disc stays clear of every text.
//
// Each text is measured from what its view draws: the view reports its
// extent (text_extent) from the same format and font it draws with, at its
// widest value, and the layout joins those boxes. At every size the fixed
// placement is tried first (the caption at the top left, the readouts from
// three quarters of the width, the help page at (100, 90)); where any two of
// its boxes overlap, a box crosses the pipe's disc (with or without the
// phase-space panel) or a graph's axis, or leaves the screen, the compact
// placement is used instead: it packs the texts into the corners, wraps the
// goal and the key list where a line is wider than the screen allows, drops
// the goal's blank lines, or on the smallest screens the goal itself, where
// it and the readouts cannot both fit, splits the key list into columns when
// it is too tall, places the pieces that float (statistics, pause notice, the
// measurement panel, the recording notice and any piece added to the table)
// at the free place nearest their anchor, gives the beam view the largest
// disc the texts leave free, and the graphs
// and the ring map boxes of their own in what is left. The help page, a
// screen of its own, keeps its fixed page wherever that holds the key list.
//
// Adding a piece: a value in layout_piece; in its view a function that
// returns its extent, measured with find_text_font() in the font it draws
// with and at its widest value; a row of the piece table in layout.cpp with
// that function, its fixed place and its compact anchor; and the view draws
// it at current_layout().at[piece]. The rule then keeps it off every other
// piece, the pipe and the screen's edges with no new code. A piece the frame
// shows only at times is marked so in its row and announced with
// layout_show(); the layout holds a place for it only while it is shown.
#pragma once

// Rows below the readout origin of each line of the right-hand column; the
// luminosity texts' rows follow from their font's line height.
constexpr float readout_rows[4] = {0, 10, 20, 35};
constexpr float lattice_rows[4] = {0, 20, 30, 40};

constexpr int help_max_columns = 4;
constexpr int layout_text_size = 1200;

struct text_place {
    float x, y;
};

// How much room a piece's text takes from its place: the widest line's width
// and the height from the first line's top to the last line's foot.
struct text_extent {
    float width, height;
};

// A rectangle in logical pixels, x0 <= x < x1, y0 <= y < y1.
struct layout_box {
    float x0, y0, x1, y1;
};

// Every text the layout places (see "Adding a piece" above).
enum layout_piece {
    piece_caption,
    piece_goal,
    piece_mode_labels,
    piece_bend_label,
    piece_readouts,
    piece_figures,
    piece_reset,
    piece_lattice,
    piece_statistics,
    piece_hint,
    piece_pause,
    piece_measure,
    piece_recording,
    piece_count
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
    bool shown[piece_count];      // and the pieces the frame shows
    // A piece shown at times for which the compact placement has no room, or
    // which would leave none for the pause notice, is left out.
    bool left_out[piece_count];
    bool crowded;  // a floating piece found no free place
    bool compact;
    // The page around the program shows the caption, the goal and the key
    // list (a browser on a phone or a tablet): the compact placement leaves
    // them out and packs the other texts into a band over the pipe or beside
    // it, whichever leaves the larger pipe, which fills the rest; the
    // phase-space graphs take places of their own clear of the band, and the
    // pipe shrinks to clear them while they show. The page is told how thick
    // the band is at each length, to shape the game box by.
    bool page_texts;
    // Where each piece starts, and the box it covers there (its extent, and
    // for the right-hand column's texts moved in to end at the screen's edge
    // where they are wider than the room right of their place).
    text_place at[piece_count];
    layout_box box[piece_count];
    char goal_text[layout_text_size];  // the goal, wrapped where the screen needs it
    // The phase-space graphs: each draws its axes through the middle of its
    // box and its points inside it. The ring map is drawn within ring, around
    // ring_anchor.
    layout_box graph[2];
    layout_box ring;
    text_place ring_anchor;
    // Compact placement only: the beam view's centre and radius in pixels
    // (the pipe's wall included), without and with the phase-space panel.
    int beam_x, beam_y, beam_radius;
    int panel_beam_x, panel_beam_y, panel_beam_radius;
    help_layout help;
};

// The layout for the screen's current size, made again when the size changes.
// Needs the three fonts loaded.
const screen_layout& current_layout();

// Whether the frame shows a piece that is shown only at times (the touch
// screens' Reset label, the measurement panel, the recording notice), which
// needs a place of its own while it is; the layout is made again when this
// changes. The other pieces always have their place.
void layout_show(layout_piece piece, bool shown);
// Whether the layout has a place for a piece on this screen: it is shown and
// not left out.
bool has_place(layout_piece piece);

// Lays the screen out as for the page that shows the caption, the goal and
// the key list, whatever the platform says (the layout's tests of the page's
// boxes); false gives the choice back to the platform.
void layout_for_page(bool page);

// The vertical distance between the two mode labels when both are shown.
constexpr float mode_label_step = 10;

// The beam view's geometry for this frame (view_centre_x, view_centre_y,
// view_scale), with or without the phase-space panel.
void place_beam_view(bool phase_space_panel);

// Where collision products start and are drawn from.
text_place collision_centre();
