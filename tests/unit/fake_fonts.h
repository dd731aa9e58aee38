// Font records built in memory, without GL, registered as if loaded: for the
// tests of font specifications, matching and rich-text measuring.
#pragma once
#include <cstdlib>
#include <cstring>

#include "support/bitmapfonts/bitmapfonts.h"
#include "support/bitmapfonts/font_registry.h"

// Releases every registered font: in these tests every record, loaded-looking
// or derived, and its name came from the C allocator.
inline void reset_fonts() {
    if (font_registry_created) {
        for (uint32_t i = 0; i < font_registry.count; ++i) {
            std::free(registered_font(i)->name);
            std::free(registered_font(i));
        }
        array_clear(&font_registry);
    }
    current_font = nullptr;
    current_font_params = font_params{nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 0};
    current_line_height = 0;
}

// A loaded-looking font: every glyph glyph_width wide, laid out in one row.
inline font_record* add_fake_font(const char* name, uint32_t line_height, uint32_t glyph_width) {
    auto* record = static_cast<font_record*>(std::calloc(1, sizeof(font_record)));
    record->name = strdup(name);
    record->line_height = line_height;
    for (uint32_t i = 0; i < 256; ++i) {
        record->glyph_width[i] = glyph_width;
        record->glyph_x[i] = i * (glyph_width + line_height / 4);
    }
    record->max_glyph_width = glyph_width;
    record->texture_width = 4096;
    record->texture_height = 32;
    record->params = font_params{record, 1.0f, 1.0f, 0.0f, 0.0f, loaded_font_marker};
    register_font(record);
    if (!current_font) make_font_current(record);
    return record;
}
