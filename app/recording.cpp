// Recording every frame's figures to a CSV file.
#include "recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "app/views/layout.h"
#include "measure.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/window.h"

// Appends one CSV row of beam figures per frame to a numbered file while recording is on, and
// shows the file's name on the screen. The single stream pointer is the state: non-null means
// recording, and toggle_recording, record_frame and the notice all branch on it. Starting picks an
// unused name and writes the header; each row is the shared columns below followed by six measured
// figures. A failed write ends the recording, and the next toggle starts a new file.
const char figures_csv_columns[] =
    "frame,distance,step,speed,count,mean_x2,mean_y2,luminosity,peak_luminosity,component,"
    "component_remaining,lattice_mode,fodo_mode,space_charge_on,momentum_spread,collision_products";

// The arguments follow the order of figures_csv_columns, so a new column must be added in both
// places. No newline is written, which lets record_frame append its six figures to the same row;
// 17 significant digits let a double be read back exactly.
void write_figures_csv_row(std::FILE* file, long frame, const beam_state& beam) {
    std::fprintf(file, "%ld,%.17g,%.17g,%.17g,%d,%.17g,%.17g,%.17g,%.17g,%d,%.17g,%d,%d,%d,%.17g,%u", frame,
                 beam.distance, beam.step, beam.speed, beam.count, beam.mean_x2, beam.mean_y2, beam.luminosity,
                 beam.peak_luminosity, beam.component, beam.component_remaining, beam.lattice_mode, beam.fodo_mode,
                 beam.space_charge_on, beam.momentum_spread, beam.collision_products.count);
}

namespace {

std::FILE* file = nullptr;
std::string path;
std::string shown;  // the notice's text: the file's name
const char file_name_format[] = "Halvex_%05ld.csv";
const char notice_prefix[] = "Recording ";
const char notice_font[] = "captionfont";

// The clock's number as screenshots take it, or the next one free.
std::string free_name() {
    // At 12.5 s the product is 41.67, cut to 41, which gives Halvex_00041.csv; the remainder keeps
    // the number within five digits. The loop then steps past taken names, wrapping from 99999 to
    // 0, and gives up with an empty string once each number has been tried.
    auto number = static_cast<long>(std::fmod(std::trunc(get_time() * 3.3333333333333335), 100000.0));
    for (int tries = 0; tries < 100000; tries++, number = (number + 1) % 100000) {
        char name[32];
        std::snprintf(name, sizeof name, file_name_format, number);
        std::string candidate = file_in_folder(documents_folder, name);
        if (!file_exists(candidate)) return candidate;
    }
    return "";
}

void report_failure(const std::string& where, const char* why) {
    std::fprintf(stderr, "halvex: cannot record: %s: %s\n", absolute_path(where).c_str(), why);
    std::fflush(stderr);
}

void stop(const char* said) {
    // Closing writes out what is still buffered, so it can fail too; only a file that closed
    // without error is offered.
    const bool closed = std::fclose(file) == 0;
    if (!closed) report_failure(path, std::strerror(errno));
    file = nullptr;
    std::printf("halvex: %s: %s\n", said, absolute_path(path).c_str());
    std::fflush(stdout);
    if (closed) offer_finished_file(path);
}

void start() {
    std::string why;
    if (!documents_folder.empty() && !make_folder(documents_folder, &why)) {
        report_failure(documents_folder, why.c_str());
        return;
    }
    path = free_name();
    if (path.empty()) {
        report_failure(file_in_folder(documents_folder, "Halvex_NNNNN.csv"), "every number is taken");
        return;
    }
    file = std::fopen(path.c_str(), "w");
    if (!file) {
        report_failure(path, std::strerror(errno));
        return;
    }
    std::fprintf(file, "%s,rms_x_mm,rms_y_mm,emittance_x_mm_mrad,emittance_y_mm_mrad,particles_left_percent,"
                       "beam_time_s\n", figures_csv_columns);
    std::fflush(file);
    size_t slash = path.find_last_of("/\\");
    shown = notice_prefix + path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::printf("halvex: recording to %s\n", absolute_path(path).c_str());
    std::fflush(stdout);
}

}  // namespace

void toggle_recording() {
    if (file)
        stop("recording ended");
    else
        start();
}

void record_frame(long frame, const beam_state& beam) {
    if (!file) return;
    beam_figures f = measure_figures(beam);
    write_figures_csv_row(file, frame, beam);
    std::fprintf(file, ",%.17g,%.17g,%.17g,%.17g,%.17g,%.17g\n", f.rms_x_mm, f.rms_y_mm, f.emittance_x_mm_mrad,
                 f.emittance_y_mm_mrad, f.particles_left_percent, f.beam_time_s);
    // ferror also catches a failure in the writes before this flush; EIO stands in when errno is
    // 0. Clearing the pointer keeps later frames from writing, and since stop is bypassed the
    // partial file is not offered.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        report_failure(path, std::strerror(errno ? errno : EIO));
        std::fclose(file);
        file = nullptr;
    }
}

bool recording_on() { return file != nullptr; }

// The notice ends at its box's right edge, however wide its number.
void draw_recording_notice() {
    const screen_layout& L = current_layout();
    if (!file || !has_place(piece_recording)) return;
    const rich_text text(shown.c_str(), shown.size() + 1);
    select_font(notice_font);
    draw_text_at(L.box[piece_recording].x1 - measure_text(text), L.at[piece_recording].y, text, 0xFF4040);
    select_default_font();
}

// The file's number at its widest: five of the font's widest digit.
text_extent recording_notice_extent() {
    const text_font font = find_text_font(notice_font);
    float width = 0;
    // Multiplying by 11111 repeats the digit, so 7 gives 77777; 0 is padded to 00000 by the
    // format.
    for (long digit = 0; digit <= 9; digit++) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", notice_prefix);
        const size_t n = std::strlen(text);
        std::snprintf(text + n, sizeof text - n, file_name_format, digit * 11111);
        width = std::max(width, measure_text(font, text));
    }
    return {width, static_cast<float>(font.line_height)};
}
