// Fatal reports: the exact line on standard output, the pause, exit status 1,
// the message copy, the report context and a cleared handler. report_fatal
// ends the process, so those cases run as death tests; their child sends its
// standard output to standard error, where the death test reads it.
#include "support/report/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <io.h>
#define dup2 _dup2
#else
#include <unistd.h>
#endif

#include "fake_backend.h"

namespace {

// A death-test pattern that matches exactly this text.
std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (c == '\n') {
#ifdef _WIN32
            pattern += "\r?";  // text-mode streams write a line end as CR LF
#endif
            pattern += '\n';
            continue;
        }
        if (std::strchr(".[](){}*+?^$|\\", c)) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

void stdout_to_stderr() {
    std::fflush(stdout);
    dup2(2, 1);
}

TEST(ReportDeathTest, FatalPrintsOneLineAndExitsWithStatusOne) {
    EXPECT_EXIT(
        {
            reset_platform_state();
            stdout_to_stderr();
            std::printf("partial output");
            report_fatal("gfx_opengl", 595, "Window Creation Error.", 0);
        },
        ::testing::ExitedWithCode(1), exactly("partial output\n[FATAL ERROR] Window Creation Error.\n"));
}

// The platform's failed steps, each raised from the one table with the
// source, line and message it has always had.
TEST(ReportDeathTest, EveryFailedWindowStepHasItsFatalReport) {
    const struct {
        window_step step;
        const char* report;
    } cases[] = {
        {window_step::register_class, "gfx_opengl 590 Failed To Register The Window Class."},
        {window_step::create_window, "gfx_opengl 595 Window Creation Error."},
        {window_step::choose_pixel_format, "gfx_opengl 621 Can't Find A Suitable PixelFormat."},
        {window_step::set_pixel_format, "gfx_opengl 622 Can't Set The PixelFormat."},
        {window_step::create_context, "gfx_opengl 624 Can't Create A GL Rendering Context."},
        {window_step::make_current, "gfx_opengl 625 Can't activate GLRC."},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                reset_platform_state();
                report_handler = [](report_record* r) {
                    std::fprintf(stderr, "%s %d %s\n", r->source, r->line, r->message);
                };
                report_window_failure(c.step);
            },
            ::testing::ExitedWithCode(1), exactly(std::string(c.report) + "\n"));
    }
}

TEST(Report, DefaultHandlerPrintsThenPausesTwoAndAHalfSeconds) {
    reset_platform_state();
    report_record record{report_kind_fatal, "halvex", 391, 1, "no resolution", 0, 0.0, {0.0, 0.0}, 0};
    ::testing::internal::CaptureStdout();
    default_report_handler(&record);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n[FATAL ERROR] no resolution\n");
    EXPECT_EQ(fake.sleeps, std::vector<unsigned>{2500});

    // Only fatal records are presented.
    record.kind = 1;
    ::testing::internal::CaptureStdout();
    default_report_handler(&record);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fake.sleeps.size(), 1u);
}

char scratch[64];

// A handler that shows the record it was given, after spoiling the caller's buffer.
void describing_handler(report_record* r) {
    std::strcpy(scratch, "overwritten");
    std::printf("created=%d index=%d count=%u kind=%d source=%s line=%d thread=%u owns=%d time=%g values=%g,%g "
                "answer=%d message=%s caller_buffer=%s\n",
                report_context_created, static_cast<int>(r - array_at<report_record>(&report_context, 0)),
                report_context.count, r->kind, r->source, r->line, r->thread, r->owns_message, r->time,
                r->values[0], r->values[1], r->answer, r->message, scratch);
}

TEST(ReportDeathTest, FirstReportCreatesTheContextAndFillsIndexZeroWithACopy) {
    EXPECT_EXIT(
        {
            reset_platform_state();
            stdout_to_stderr();
            fake.thread_id = 77;
            fake.counter_frequency = 1000;
            fake.counter = 1500;
            if (report_context_created) std::printf("context existed before the first report\n");
            report_handler = describing_handler;
            std::snprintf(scratch, sizeof scratch, "Font '%s' required texture of size %dx%d", "ncgibig", 64, 9000);
            report_fatal("bitmapfonts", 1321, scratch, 1);
        },
        ::testing::ExitedWithCode(1),
        exactly("created=1 index=0 count=1 kind=5 source=bitmapfonts line=1321 thread=77 owns=1 time=1.5 "
                "values=0,0 answer=0 message=Font 'ncgibig' required texture of size 64x9000 "
                "caller_buffer=overwritten\n"));
}

const char* const constant_text = "Can't activate GLRC.";

void identity_handler(report_record* r) {
    std::printf("owns=%d same=%d\n", r->owns_message, r->message == constant_text);
}

TEST(ReportDeathTest, ConstantMessageIsNotCopied) {
    EXPECT_EXIT(
        {
            reset_platform_state();
            stdout_to_stderr();
            report_handler = identity_handler;
            report_fatal("gfx_opengl", 625, constant_text, 0);
        },
        ::testing::ExitedWithCode(1), exactly("owns=0 same=1\n"));
}

TEST(ReportDeathTest, ClearedHandlerPrintsNothingAndStillExitsOne) {
    EXPECT_EXIT(
        {
            reset_platform_state();
            stdout_to_stderr();
            report_handler = nullptr;
            report_fatal("halvex", 391, "GRAPHICS() macro not called at LOOP start, or no resolution specified", 0);
        },
        ::testing::ExitedWithCode(1), "^$");
}

}  // namespace
