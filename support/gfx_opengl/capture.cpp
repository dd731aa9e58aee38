// Screen capture: names from the frame clock, the framebuffer read into a
// 24-bit BMP byte for byte, and the PNG made from it by ImageMagick, after
// which the BMP goes; where the browser encodes pictures itself, the frame
// goes straight to it. A converter that is missing or fails leaves the BMP,
// and a screenshot never replaces a file. Where the picture went, or why it
// could not be saved or converted, is said on the way out.
#include "files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>

#include "backend.h"
#include "clock.h"
#include "gl.h"
#include "internal.h"
#include "services.h"
#include "texture.h"
#include "window.h"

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

// The clock in 0.3-second steps. The wrap is taken on the truncated count
// itself, so a clock far beyond the range of an int still gives a five-digit
// number.
static int screenshot_number(double seconds) {
    return static_cast<int>(std::fmod(std::trunc(seconds * 3.3333333333333335), 100000.0));
}

static std::string numbered_name(std::string_view prefix, int number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "_%05d.bmp", number);
    return std::string(prefix) + digits;
}

std::string screenshot_name(std::string_view prefix, double seconds) {
    return numbered_name(prefix, screenshot_number(seconds));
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


static saved_picture not_saved(const std::string& path, std::string why) {
    saved_picture failed;
    failed.not_saved = why;
    failed.not_saved_path = absolute_path(path);
    return failed;
}

// The header and rows into an open file, which is closed; on failure the file
// is removed and the reason given. A full disk can show first when the file
// is closed, so that counts as much as a failed write.
static bool write_bmp_file(std::FILE* file, const uint8_t* pixels, int width, int height, const char* name,
                           std::string* why) {
    uint8_t header[bmp_header_size];
    bmp_header(header, width, height);
    size_t pixel_bytes = static_cast<size_t>(texture_stride(width, 3)) * static_cast<size_t>(height);
    bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                   std::fwrite(pixels, 1, pixel_bytes, file) == pixel_bytes;
    int write_error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        write_error = errno;
    }
    if (written) return true;
    std::remove(name);
    *why = std::strerror(write_error);
    return false;
}

// Where the converter writes: a hidden name beside the PNG, still ending in
// ".png" (the converter picks the format by it), so a picture is only ever
// seen under its own name once it is whole.
static std::string converting_name(const std::string& png) {
    size_t folder_end = png.find_last_of("/\\");
    size_t first = folder_end == std::string::npos ? 0 : folder_end + 1;
    std::string stem = png.substr(first, png.size() - first - 4);  // png_name's ".png" off
    return png.substr(0, first) + "." + stem + ".converting.png";
}

// Runs the first converter found from bmp to png. Empty on success, else why
// not; the BMP is left alone either way, and nothing is left at the
// converter's own name. When replace is false an existing png is never replaced.
static std::string convert_bmp(const std::string& bmp, const std::string& png, bool replace) {
    const char* converter = nullptr;
    std::string tried;
    for (const char* const* c = backend_png_converters(); *c && !converter; ++c) {
        if (program_on_path(*c)) converter = *c;
        tried += (tried.empty() ? "" : " or ") + std::string(*c);
    }
    if (!converter) return "ImageMagick (" + tried + ") not found";
    std::string scratch = converting_name(png);
    std::remove(scratch.c_str());
    // Started directly, not through a shell, so no name is ever parsed as a command.
    const char* argv[] = {converter, "-quality", "95", bmp.c_str(), scratch.c_str(), nullptr};
    int status = run_program(argv);
    std::string why;
    if (status < 0)
        why = std::string(converter) + " could not be started";
    else if (status != 0)
        why = std::string(converter) + " failed (exit status " + std::to_string(status) + ")";
    else if (!file_exists(scratch))
        why = std::string(converter) + " wrote no file";
    if (why.empty()) {
        if (replace)
            why = replace_file(scratch, png);
        else if (int error = backend_rename_new(scratch.c_str(), png.c_str()))
            why = error == EEXIST ? absolute_path(png) + " exists already" : std::strerror(error);
        if (why.empty()) return "";
    }
    std::remove(scratch.c_str());
    return why;
}

// Writes the BMP into an open file, then makes the PNG when convert is set.
static saved_picture save_picture(std::FILE* file, const uint8_t* pixels, int width, int height,
                                  const std::string& name, int convert, bool replace) {
    std::string why;
    if (!write_bmp_file(file, pixels, width, height, name.c_str(), &why)) return not_saved(name, why);
    saved_picture saved;
    saved.path = name;
    if (!convert) return saved;
    std::string png = png_name(name);
    saved.not_converted = convert_bmp(name, png, replace);
    if (!saved.not_converted.empty()) return saved;
    delete_file(name.c_str());
    saved.path = png;
    return saved;
}

saved_picture write_bmp(const uint8_t* pixels, int width, int height, const char* name, int convert) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return not_saved(name, std::strerror(errno));
    return save_picture(file, pixels, width, height, name, convert, true);
}

// The frame as the BMP holds it, or null when there is no memory for it.
static uint8_t* read_frame() {
    // The default pack alignment of 4 gives exactly the BMP's padded rows, and
    // GL's bottom-up rows are the BMP's order. GL leaves the padding alone, so
    // it is zeroed here rather than written out as whatever memory held.
    auto* pixels = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(texture_stride(drawable_width, 3)) * static_cast<size_t>(drawable_height), 1));
    if (pixels) glReadPixels(0, 0, drawable_width, drawable_height, GL_BGR, GL_UNSIGNED_BYTE, pixels);
    return pixels;
}

saved_picture capture_framebuffer(const char* name, int convert) {
    uint8_t* pixels = read_frame();
    saved_picture saved = pixels ? write_bmp(pixels, drawable_width, drawable_height, name, convert)
                                 : not_saved(name, "out of memory");
    std::free(pixels);
    return saved;
}

// The clock's number, or the next one whose BMP and PNG names are both free:
// the BMP is made there and then, so no other copy of the program can take it.
static saved_picture save_under_free_number(const uint8_t* pixels, const char* prefix, int start) {
    for (int k = 0; k < 100000; ++k) {
        std::string name = file_in_folder(pictures_folder, numbered_name(prefix, (start + k) % 100000));
        if (file_exists(png_name(name))) continue;
        std::FILE* file = backend_create_new_file(name.c_str());
        if (file) return save_picture(file, pixels, drawable_width, drawable_height, name, 1, false);
        if (errno != EEXIST) return not_saved(name, std::strerror(errno));
    }
    return not_saved(file_in_folder(pictures_folder, std::string(prefix) + "_NNNNN.bmp"), "every number is taken");
}

static void report_not_saved(const saved_picture& failed) {
    std::fprintf(stderr, "halvex: screenshot not saved: %s: %s\n", failed.not_saved_path.c_str(),
                 failed.not_saved.c_str());
}

static void say_saved(const std::string& shown, const std::string& not_converted) {
    if (not_converted.empty())
        std::printf("halvex: screenshot saved: %s\n", shown.c_str());
    else
        std::printf("halvex: screenshot saved: %s (not converted to PNG: %s)\n", shown.c_str(), not_converted.c_str());
    std::fflush(stdout);  // said now, not when the program ends
}

// A picture the backend encodes itself leaves no file here to find by its
// name (the browser hands it to its downloads), so the numbers it was given
// are remembered instead: two saves within one clock step get two names.
static int next_untaken(std::set<int>& taken, int number) {
    while (!taken.insert(number).second) number = (number + 1) % 100000;
    return number;
}

void save_screenshot(const char* prefix) {
    static std::set<int> given_to_backend;
    int number = screenshot_number(get_time());
    std::string name = numbered_name(prefix, number);
    std::string handed = png_name(numbered_name(prefix, next_untaken(given_to_backend, number)));
    uint8_t* pixels = read_frame();
    std::string why;
    if (!pixels) {
        report_not_saved(not_saved(file_in_folder(pictures_folder, name), "out of memory"));
    } else if (backend_make_png(pixels, drawable_width, drawable_height, handed.c_str())) {
        say_saved(handed, "");  // a download: the name is all there is to say
    } else if (!pictures_folder.empty() && !make_folder(pictures_folder, &why)) {
        report_not_saved(not_saved(file_in_folder(pictures_folder, name), why));
    } else {
        saved_picture saved = save_under_free_number(pixels, prefix, number);
        if (saved.path.empty())
            report_not_saved(saved);
        else
            say_saved(absolute_path(saved.path), saved.not_converted);
    }
    std::free(pixels);
}
