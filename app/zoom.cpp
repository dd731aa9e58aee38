// The projector zoom.
#include "zoom.h"

#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/scale.h"
#include "support/gfx_opengl/window.h"

void apply_zoom_keys() {
    if (!key_held(vk::ctrl)) return;
    bool larger = key_pressed(vk::main_plus) || key_pressed(vk::add);
    bool smaller = key_pressed(vk::main_minus) || key_pressed(vk::subtract);
    bool automatic = key_pressed('0');
    if (!larger && !smaller && !automatic) return;
    int k = screen_scale;
    // A drawable height of 2160 allows a scale of 4 if max_scale does; below 540 the division
    // gives 0, which is raised to 1.
    int largest = drawable_height / 540;
    if (largest > max_scale) largest = max_scale;
    if (largest < 1) largest = 1;
    if (larger && k < largest) k++;
    if (smaller && k > 1) k--;
    // Ctrl+0 wins over plus or minus pressed in the same frame.
    override_scale(automatic ? 0 : k);
    set_viewport(drawable_width, drawable_height);
}
