// Fatal reports: the system's only error path. report_fatal records the report,
// hands it to the replaceable handler and ends the process with status 1.
#pragma once
#include <cstdint>

#include "growable_array.h"
#include "support/gfx_opengl/window.h"

struct report_record {
    int32_t kind;             // 5: fatal, the only kind raised
    const char* source;       // module name: "gfx_opengl", "halvex", "bitmapfonts"
    int32_t line;
    uint32_t thread;
    const char* message;
    int32_t owns_message;     // 1 when message is our private copy
    double time;              // get_time() at the report
    double values[2];
    int32_t answer;
};

constexpr int32_t report_kind_fatal = 5;

extern growable_array report_context;
extern bool report_context_created;
extern void (*report_handler)(report_record*);

void default_report_handler(report_record* record);
[[noreturn]] void report_fatal(const char* source, int line, const char* message, int copy_message);
// The fatal report of a failed step of opening the window (never ready or
// no_display), from the one table of the platform's messages.
[[noreturn]] void report_window_failure(window_step failed);
