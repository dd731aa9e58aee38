// Screen capture: the framebuffer as a 24-bit BMP, converted to PNG.
#pragma once
#include <cstdint>

void save_screenshot(const char* prefix);
// Reads the finished frame and writes it to name (converted to PNG when convert).
void capture_framebuffer(const char* name, int convert);
void write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert);
