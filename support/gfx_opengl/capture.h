// Screen capture: the framebuffer as a 24-bit BMP, converted to PNG.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Ctrl+S: the frame into the pictures folder (made when missing), its name
// from the clock; the saved file's path goes to standard output.
void save_screenshot(const char* prefix);
// Reads the finished frame and writes it to name (converted to PNG when convert).
// Both return the file that holds the picture (the PNG once converted, else the
// BMP); empty when nothing could be written, which is reported on standard
// error with the path and the reason, and no partial file is left.
std::string capture_framebuffer(const char* name, int convert);
std::string write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert);

// The pieces of a capture that need neither GL nor files.
// BMP rows are laid out as GL packs them at the default alignment of 4:
// texture_stride(width, 3) bytes each.
constexpr int bmp_header_size = 54;
void bmp_header(uint8_t header[bmp_header_size], int width, int height);
// "<prefix>_NNNNN.bmp", NNNNN the clock in 0.3-second steps, wrapping at 100000.
std::string screenshot_name(std::string_view prefix, double seconds);
// The BMP name with its extension replaced by ".png" (appended when there is none).
std::string png_name(std::string_view bmp_name);

// A capture asked for by a tool that drives the frame loop (halvex-replay):
// the file to capture the next finished frame into, and whether to convert it.
extern const char* frame_capture_name;
extern bool frame_capture_png;
// Captures the frame into frame_capture_name, if set, and clears the request:
// a frame is captured once, when it is finished, or when it opens the help
// page, of the page, which is what the screen shows while the frame waits.
void capture_requested_frame();
