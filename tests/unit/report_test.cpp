// Fatal reports: the exact line on standard output, the pause, exit status 1,
// the message copy, the report context and a cleared handler. report_fatal
// ends the process, so each case runs it in a child process.
#include "support/report/report.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fake_backend.h"

namespace {

struct child_result {
    std::string out;
    int status;  // exit status, or -1 when the child did not exit normally
};

// Runs body in a child whose standard output is captured.
child_result run_in_child(void (*body)()) {
    int fds[2];
    if (pipe(fds) != 0) return {"", -2};
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        body();
        _exit(99);  // report_fatal should not return
    }
    close(fds[1]);
    child_result r{"", -1};
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

TEST(Report, FatalPrintsOneLineAndExitsWithStatusOne) {
    child_result r = run_in_child([] {
        std::printf("partial output");
        report_fatal("gfx_opengl", 595, "Window Creation Error.", 0);
    });
    EXPECT_EQ(r.out, "partial output\n[FATAL ERROR] Window Creation Error.\n");
    EXPECT_EQ(r.status, 1);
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
    std::printf("index=%d count=%u kind=%d source=%s line=%d thread=%u owns=%d time=%g values=%g,%g answer=%d "
                "message=%s caller_buffer=%s\n",
                static_cast<int>(r - array_at<report_record>(&report_context, 0)), report_context.count, r->kind,
                r->source, r->line, r->thread, r->owns_message, r->time, r->values[0], r->values[1], r->answer,
                r->message, scratch);
}

TEST(Report, FirstReportCreatesTheContextAndFillsIndexZeroWithACopy) {
    child_result r = run_in_child([] {
        reset_platform_state();
        fake.thread_id = 77;
        fake.counter_frequency = 1000;
        fake.counter = 1500;
        report_handler = describing_handler;
        std::snprintf(scratch, sizeof scratch, "Font '%s' required texture of size %dx%d", "ncgibig", 64, 9000);
        report_fatal("bitmapfonts", 1321, scratch, 1);
    });
    EXPECT_EQ(r.out,
              "index=0 count=1 kind=5 source=bitmapfonts line=1321 thread=77 owns=1 time=1.5 values=0,0 answer=0 "
              "message=Font 'ncgibig' required texture of size 64x9000 caller_buffer=overwritten\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Report, ConstantMessageIsNotCopied) {
    static const char* const text = "Can't activate GLRC.";
    child_result r = run_in_child([] {
        reset_platform_state();
        report_handler = [](report_record* rec) {
            std::printf("owns=%d same=%d\n", rec->owns_message, rec->message == text);
        };
        report_fatal("gfx_opengl", 625, text, 0);
    });
    EXPECT_EQ(r.out, "owns=0 same=1\n");
    EXPECT_EQ(r.status, 1);
}

TEST(Report, ClearedHandlerPrintsNothingAndStillExitsOne) {
    child_result r = run_in_child([] {
        reset_platform_state();
        report_handler = nullptr;
        report_fatal("halvex", 391, "GRAPHICS() macro not called at LOOP start, or no resolution specified", 0);
    });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
}

}  // namespace
