// Magnet indicators and readouts: pole symbols, lattice texts, the scraper line,
// mode labels and magnet readouts, luminosity texts and bar, beam loss, the
// Reset label and the help hint.
#pragma once
#include <cstddef>

#include "app/beam_state.h"
#include "app/views/layout.h"

void draw_pole_symbols(double strength, int poles);
void draw_lattice_texts(const beam_state* beam);
void draw_scraper(const beam_state* beam);
// The mode labels, the bend line (in lattice mode) and the magnet readouts;
// each part alone, or all three.
void draw_mode_labels(const beam_state* beam);
void draw_bend_label(const beam_state* beam, bool next_lattice_mode);
void draw_magnet_readouts(const beam_state* beam);
void draw_readouts(const beam_state* beam, bool next_lattice_mode);
void draw_luminosity_texts(const beam_state* beam);
// Whether the pointer at (x, y) is on the Reset label as draw_loss_and_reset
// draws it, in the font the luminosity texts left selected.
bool on_reset_button(int x, int y);
// Beam loss line; on touch screens the Reset label, lit when it was just
// pressed or the beam is empty. Then the default font again.
void draw_loss_and_reset(const beam_state* beam, bool reset_pressed);
void draw_luminosity_bar(const beam_state* beam);
void draw_help_hint();

// The extent of each piece these views draw, at its widest value, in the
// font it is drawn with: both mode labels stacked, the bend line, the four
// magnet readouts, the luminosity and peak figures with the loss line, the
// Reset label, the four lattice texts and the help hint.
text_extent mode_labels_extent();
text_extent bend_label_extent();
text_extent readouts_extent();
text_extent figures_extent();
text_extent reset_extent();
text_extent lattice_extent();
text_extent hint_extent();

// The formatting behind the drawn lines, apart from the drawing so it can be
// checked without a GL context. Every line is written into a buffer of
// readout_text_size bytes: room for "%.2f" of the largest double (309 digits)
// and the growth of the script markup.
constexpr size_t readout_text_size = 512;
// "Luminosity: %.1lf x 10^{%d}" style: label, mantissa and power of ten of
// value, before the script markup is compiled.
void format_figure_text(char* out, const char* label, double value);
void format_loss_text(char* out, int count);
void format_speed_text(char* out, double speed);
// "Component #%d %s"; a name byte that rich text would read as the start of a
// glyph reference or a command is shown as '?', and an index outside the
// table has no name.
void format_component_text(char* out, int component);
// Text and bar colour for a luminosity's power of ten.
int luminosity_colour(int exponent);

// Margin in pixels around the "Reset" label within which the pointer fires it,
// as a multiple of the line height: the band reaches one line above and below
// the label, and the same distance left and right of it.
constexpr int reset_margin_lines = 1;
// Whether the pointer at (x, y) lies on the Reset button whose label starts at
// (left, top), label_width wide, in a font line_height tall.
bool reset_button_hit(int x, int y, int left, int top, float label_width, int line_height);
