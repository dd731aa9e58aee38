// The notice shown while the simulation is paused.
#pragma once

#include "app/views/layout.h"

void draw_pause_notice();
text_extent pause_extent();
