// The font registry and the current-font state: every record the loader makes
// or a specification derives, in the order they were registered, and the
// record text is drawn with now.
#include <cstdlib>
#include <cstring>

#include "bitmapfonts.h"
#include "font_registry.h"

growable_array font_registry;
bool font_registry_created = false;
font_record* current_font = nullptr;
font_params current_font_params{nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 0};
int current_line_height = 0;

void register_font(font_record* record) {
    if (!font_registry_created) {
        array_init(&font_registry, sizeof(font_record*), nullptr);
        font_registry_created = true;
    }
    array_append(&font_registry, &record);
}

char* copy_font_name(const char* name) {
    const size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, name, n);
    return copy;
}

void make_font_current(font_record* record) {
    if (!record || record == current_font) return;
    current_font_params = record->params;
    current_font = record;
    current_line_height = static_cast<int>(static_cast<float>(record->params.base->line_height) *
                                           record->params.height_factor);
}
