// The font palette, computed by rule each time it is needed rather than stored.
#include "palette.h"

void build_palette(float* red, float* green, float* blue) {
    for (int i = 0; i < 16; ++i) {
        const float on = (i & 8) ? 1.0f : 0.5f;
        red[i] = (i & 4) ? on : 0.0f;
        green[i] = (i & 2) ? on : 0.0f;
        blue[i] = (i & 1) ? on : 0.0f;
    }
    // Bright-with-no-colour would be black again; it is a dark grey instead.
    red[8] = green[8] = blue[8] = 0.25f;
    for (int i = 16; i < 40; ++i) red[i] = green[i] = blue[i] = static_cast<float>(i - 16) * 0.04347826f;
    for (int i = 40; i < palette_size; ++i) {
        const int j = i - 40;
        red[i] = static_cast<float>((j % 6) * 0.2);
        green[i] = static_cast<float>(((j / 6) % 6) * 0.2);
        blue[i] = static_cast<float>((j / 36) * 0.2);
    }
}
