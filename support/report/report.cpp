// Fatal reports: the report context, the default handler and report_fatal.
#include "report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../gfx_opengl/gfx_opengl.h"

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
    std::exit(1);
}
