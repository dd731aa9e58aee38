// Fatal reports: the report context, the default handler, report_fatal and
// the table of the platform's fatal messages.
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/gfx_opengl/clock.h"
#include "support/gfx_opengl/services.h"


growable_array report_context;
bool report_context_created = false;
void (*report_handler)(report_record*) = default_report_handler;

void default_report_handler(report_record* record) {
    if (record->kind != report_kind_fatal) return;
    std::printf("\n[FATAL ERROR] %s\n", record->message);
    std::fflush(stdout);
    platform_sleep_ms(2500);
}

void report_fatal(const char* source, int line, const char* message, int copy_message) {
    if (!report_context_created) {
        array_init(&report_context, sizeof(report_record), nullptr);
        report_record zero{};
        array_append(&report_context, &zero);
        report_context_created = true;
    }
    uint32_t thread = platform_thread_id();
    const char* text = message;
    int owns = 0;
    if (copy_message) {
        size_t n = std::strlen(message) + 1;
        char* copy = static_cast<char*>(std::malloc(n));
        std::memcpy(copy, message, n);
        text = copy;
        owns = 1;
    }
    double now = get_time();
    report_record* top = array_at<report_record>(&report_context, report_context.count - 1);
    *top = report_record{report_kind_fatal, source, line, thread, text, owns, now, {0.0, 0.0}, 0};
    if (report_handler) report_handler(top);
    platform_fatal_report(text);
    std::exit(1);
}

// Each failed step's report, with the line number it has always quoted: the
// numbers are part of the reports' fixed texts (users and tests match them),
// not line numbers of this code.
namespace {
struct window_failure {
    window_step step;
    int line;
    const char* message;
};
constexpr window_failure window_failures[] = {
    {window_step::register_class, 590, "Failed To Register The Window Class."},
    {window_step::create_window, 595, "Window Creation Error."},
    {window_step::choose_pixel_format, 621, "Can't Find A Suitable PixelFormat."},
    {window_step::set_pixel_format, 622, "Can't Set The PixelFormat."},
    {window_step::create_context, 624, "Can't Create A GL Rendering Context."},
    {window_step::make_current, 625, "Can't activate GLRC."},
};
}  // namespace

void report_window_failure(window_step failed) {
    for (const window_failure& f : window_failures)
        if (f.step == failed) report_fatal("gfx_opengl", f.line, f.message, 0);
    // Not a failure at all: a caller's slip, still the end of the program.
    report_fatal("gfx_opengl", 0, "Opening the window stopped without a failed step.", 0);
}
