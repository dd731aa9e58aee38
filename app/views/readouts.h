// Magnet indicators and readouts: pole symbols, lattice texts, the scraper line,
// mode labels and magnet readouts, luminosity texts and bar, beam loss, the
// Reset label and the help hint.
#pragma once
#include "app/beam_state.h"

void draw_coloured_line(double x1, double y1, double x2, double y2, int colour);
void draw_pole_symbols(double strength, int poles);
void draw_lattice_texts(const beam_state* beam);
void draw_scraper(const beam_state* beam);
void draw_readouts(const beam_state* beam, bool next_lattice_mode);
void draw_luminosity_texts(const beam_state* beam);
// Beam loss line; on touch screens the Reset label and its touch test.
void draw_loss_and_reset(beam_state* beam);
void draw_luminosity_bar(const beam_state* beam);
void draw_help_hint();
