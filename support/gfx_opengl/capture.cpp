// Screen capture: names from the frame clock, the framebuffer read into a
// 24-bit BMP byte for byte, and the PNG made from it by ImageMagick, after
// which the BMP goes. A missing or failing converter leaves the BMP. Where the
// picture went, or why it could not be saved, is said on the way out.
#include "capture.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "gfx_opengl.h"
#include "texture.h"

static void put_u16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

static void put_u32(uint8_t* at, uint32_t v) {
    put_u16(at, v);
    put_u16(at + 2, v >> 16);
}

void bmp_header(uint8_t header[bmp_header_size], int width, int height) {
    uint32_t pixel_bytes = static_cast<uint32_t>(texture_stride(width, 3)) * static_cast<uint32_t>(height);
    header[0] = 'B';
    header[1] = 'M';
    put_u32(header + 2, bmp_header_size + pixel_bytes);
    put_u32(header + 6, 0);
    put_u32(header + 10, bmp_header_size);
    put_u32(header + 14, 40);
    put_u32(header + 18, static_cast<uint32_t>(width));
    put_u32(header + 22, static_cast<uint32_t>(height));  // positive: rows bottom to top
    put_u16(header + 26, 1);
    put_u16(header + 28, 24);
    put_u32(header + 30, 0);
    put_u32(header + 34, pixel_bytes);
    put_u32(header + 38, 2834);  // 72 dots per inch
    put_u32(header + 42, 2834);
    put_u32(header + 46, 0);
    put_u32(header + 50, 0);
}

std::string screenshot_name(std::string_view prefix, double seconds) {
    // The wrap is taken on the truncated count itself, so a clock far beyond
    // the range of an int still gives a five-digit number.
    int number = static_cast<int>(std::fmod(std::trunc(seconds * 3.3333333333333335), 100000.0));
    char digits[16];
    std::snprintf(digits, sizeof digits, "_%05d.bmp", number);
    return std::string(prefix) + digits;
}

std::string png_name(std::string_view bmp_name) {
    // Only the file's own name can carry the extension, and a "." that starts
    // it marks a hidden file, not an extension.
    size_t folder_end = bmp_name.find_last_of("/\\");
    size_t first = folder_end == std::string_view::npos ? 0 : folder_end + 1;
    for (size_t i = bmp_name.size(); i-- > first + 1;)
        if (bmp_name[i] == '.') return std::string(bmp_name.substr(0, i)) + ".png";
    return std::string(bmp_name) + ".png";
}

// ImageMagick 7 installs `magick`; version 6, still what many Linux systems
// ship, has only `convert`. On Windows `convert` is the system's disk
// converter, so it is never tried there.
static const char* image_converter() {
#ifdef _WIN32
    return "magick";
#else
    return program_on_path("magick") ? "magick" : "convert";
#endif
}

// A screenshot that could not be saved is said so, with where and why, so it
// is never taken for one that was.
static void report_not_saved(const std::string& path, const char* why) {
    std::fprintf(stderr, "halvex: screenshot not saved: %s: %s\n", absolute_path(path).c_str(), why);
}

std::string write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) {
        report_not_saved(name, std::strerror(errno));
        return "";
    }
    uint8_t header[bmp_header_size];
    bmp_header(header, width, height);
    size_t pixel_bytes = static_cast<size_t>(texture_stride(width, 3)) * static_cast<size_t>(height);
    // A full disk shows at the latest when the file is closed.
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                   std::fwrite(pixels, 1, pixel_bytes, file) == pixel_bytes;
    int write_error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_error = errno;
    }
    if (!written) {
        std::remove(name);
        report_not_saved(name, std::strerror(write_error));
        return "";
    }
    if (!convert) return name;

    std::string png = png_name(name);
    // Started directly, not through a shell, so no name is ever parsed as a command.
    const char* argv[] = {image_converter(), "-quality", "95", name, png.c_str(), nullptr};
    run_program(argv);
    // Success is judged by the PNG being there, not by the converter's status.
    std::FILE* result = std::fopen(png.c_str(), "rb");
    if (!result) return name;
    std::fclose(result);
    delete_file(name);
    return png;
}

std::string capture_framebuffer(const char* name, int convert) {
    // The default pack alignment of 4 gives exactly the BMP's padded rows, and
    // GL's bottom-up rows are the BMP's order. GL leaves the padding alone, so
    // it is zeroed here rather than written out as whatever memory held.
    auto* pixels = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(texture_stride(screen_width, 3)) * static_cast<size_t>(screen_height), 1));
    if (!pixels) {
        report_not_saved(name, "out of memory");
        return "";
    }
    glReadPixels(0, 0, screen_width, screen_height, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    std::string saved = write_bmp(pixels, screen_width, screen_height, name, convert);
    std::free(pixels);
    return saved;
}

void save_screenshot(const char* prefix) {
    std::string name = file_in_folder(pictures_folder, screenshot_name(prefix, get_time()));
    std::string why;
    if (!pictures_folder.empty() && !make_folder(pictures_folder, &why)) {
        report_not_saved(name, why.c_str());
        return;
    }
    std::string saved = capture_framebuffer(name.c_str(), 1);
    if (saved.empty()) return;
    std::printf("halvex: screenshot saved: %s\n", absolute_path(saved).c_str());
    std::fflush(stdout);  // said now, not when the program ends
}
