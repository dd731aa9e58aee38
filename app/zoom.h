// The zoom for a projector: Ctrl+Plus and Ctrl+Minus make every logical pixel
// one device pixel larger or smaller (from 1 to the largest scale that keeps
// 540 logical lines), Ctrl+0 gives the scale back to the automatic rule. (In
// the browser Ctrl with these keys is the browser's own zoom, and never
// reaches the program.)
#pragma once

// The zoom keys of this frame. (With Ctrl held, + and - leave the speed, and 0
// the solenoid, alone: see controls.cpp.)
void apply_zoom_keys();
