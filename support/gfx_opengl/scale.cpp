// The whole-number scale: the one rule that picks it from what the platform
// tells, the override that replaces it, and the parsing of a named scale.
#include "scale.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

int screen_scale = 1;
int drawable_width = 0;
int drawable_height = 1;

static int scale_override = 0;

void override_scale(int scale) { scale_override = scale; }

// The smallest whole number at least x, where a ratio a hair above a whole
// number (96.0001 / 96 from a rounded DPI) counts as that number.
static int whole_at_least(double x) { return static_cast<int>(std::ceil(x - 1e-3)); }

int decide_scale(scale_facts facts, int height) {
    if (scale_override > 0) return scale_override;
    const double ratio = std::isfinite(facts.ratio) && facts.ratio >= 1 ? facts.ratio : 1;
    if (height < 1) height = 1;
    int k = whole_at_least(ratio);
    if (facts.place == scale_place::page) {
        // floor(CSS height / 1080) CSS pixels per texel, each ratio device pixels.
        const int css_per_texel = static_cast<int>(std::floor(height / ratio / 1080 + 1e-9));
        if (whole_at_least(css_per_texel * ratio) > k) k = whole_at_least(css_per_texel * ratio);
    } else {
        if (height / 1080 > k) k = height / 1080;
        while (k > 1 && height / k < 540) --k;
    }
    if (k > max_scale) k = max_scale;
    return k < 1 ? 1 : k;
}

int parse_scale(const char* text) {
    if (!text) return 0;
    const char* end = text + std::strlen(text);
    int value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (text == end || stop != end || error != std::errc() || value < 1 || value > max_scale) return 0;
    return value;
}

void read_scale_variable(const char* named) {
    if (scale_override > 0 || !named || !*named) return;
    int k = parse_scale(named);
    if (k > 0)
        override_scale(k);
    else
        std::fprintf(stderr, "halvex: HALVEX_SCALE=%s is not a whole number from 1 to %d; ignored\n", named, max_scale);
}
