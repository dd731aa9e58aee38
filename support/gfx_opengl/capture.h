// Screen capture: the framebuffer as a 24-bit BMP, converted to PNG.
#pragma once
#include <cstdint>

void save_screenshot(const char* prefix);
void write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert);
