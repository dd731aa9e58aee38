// The notice shown while the simulation is paused.
#pragma once

#include "app/views/layout.h"

// Drawn while paused; where the page shows the texts, the page says it instead.
void draw_pause_notice(bool paused);
text_extent pause_extent();
