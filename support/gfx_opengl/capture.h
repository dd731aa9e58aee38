// Screen capture: the framebuffer as a 24-bit BMP, converted to PNG.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Ctrl+S: the frame into the pictures folder (made when missing), named from
// the clock or, when that BMP or PNG name is taken, the next free number; it
// never replaces a file. The saved file's path goes to standard output, with
// why it is still a BMP when the conversion failed; a picture that could not
// be written is reported on standard error with the path and the reason.
// Where the browser makes the PNG itself, the frame goes to it instead.
void save_screenshot(const char* prefix);

// What a capture left behind.
struct saved_picture {
    std::string path;           // the PNG once converted, else the BMP; empty when nothing was written
    std::string not_saved;      // when nothing was written: the reason
    std::string not_saved_path; // and the full path of the file that could not be
    std::string not_converted;  // when a PNG was asked for and the BMP stayed: the reason
};
// Reads the finished frame and writes it to name, replacing what is there
// (converted to PNG when convert: the converter writes a scratch file beside
// it, which becomes the PNG only when the converter succeeds). No partial file
// is left. Nothing is said; the caller reports.
saved_picture capture_framebuffer(const char* name, int convert);
saved_picture write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert);
// The latest capture_framebuffer's result (halvex-replay checks its --shot files).
extern saved_picture last_capture;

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
