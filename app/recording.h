// Recording for a spreadsheet (key E): while on, each frame's row of figures,
// halvex-replay's columns and then the measurement panel's, is appended to
// Halvex_NNNNN.csv in the documents folder and flushed, so a crash or a kill
// leaves a whole file up to the last whole row; where the user cannot reach
// the folder (the browser's page), the finished file is offered as a download
// when the recording ends. No file is replaced; a file
// that cannot be written is reported with its path and the reason, and the
// program runs on.
#pragma once
#include <cstdio>

#include "app/views/layout.h"
#include "beam_state.h"

// halvex-replay's CSV columns, and one frame's row of them (neither with the line's end).
extern const char figures_csv_columns[];
void write_figures_csv_row(std::FILE* file, long frame, const beam_state& beam);

// E: starts a recording, or ends the one under way.
void toggle_recording();
// As each frame ends: its row, while a recording is on.
void record_frame(long frame, const beam_state& beam);
// Whether a recording is under way; the layout is told so as each frame starts.
bool recording_on();
// While a recording is on and the layout holds its place, its file's name on
// the screen, ending at the place's right edge.
void draw_recording_notice();
// The notice's extent at its widest file name.
text_extent recording_notice_extent();
