// The program's entry point: --help and --version answered here, --kiosk
// and --demo noted, any other argument refused the way GNU programs refuse
// one (one line and a hint, status 2); then it starts the frame loop and hands
// its frames to the platform, whose own entry point calls it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "demo.h"
#include "frame_loop.h"
#include "kiosk.h"
#include "support/gfx_opengl/entry.h"

static const char usage[] =
    "usage: halvex [--help | --version | --kiosk[=SECONDS] | --demo NAME|FILE]\n"
    "\n"
    "Halvex is an interactive simulation of a charged-particle beam going round an\n"
    "accelerator ring, full-screen. Hold keys to apply magnets and watch the beam's\n"
    "size, its losses and the luminosity of its collisions. In the program, F1 lists\n"
    "every key; Ctrl+S saves a screenshot; Pause or B pauses; Q or Escape quits.\n"
    "\n"
    "For an open day: --kiosk keeps it running. Escape and Q then do nothing;\n"
    "Ctrl+Alt+End (or closing the window) ends it. After 180 seconds with no\n"
    "key, touch or mouse input (--kiosk=SECONDS to change it) it returns to\n"
    "its start-up state, leaving the key list if it is up.\n"
    "\n"
    "For a class: --demo plays a key script (halvex-replay's form) from the\n"
    "start-up state, every frame the same step, at real time; any key or touch\n"
    "hands the program back as it stands. NAME is one of the handout's exercises,\n"
    "01-steering to 08-scraper, which F2 to F9 also play.\n"
    "\n"
    "Files: at every start the program writes its ring lattice, orvel_sp.txt, and\n"
    "reads it back; Ctrl+S saves Halvex_NNNNN.png (a BMP without ImageMagick).\n"
    "An installed copy (in bin or games beside share/applications) puts the lattice\n"
    "in $XDG_DATA_HOME/halvex (~/.local/share/halvex) and screenshots in the pictures\n"
    "folder (XDG_PICTURES_DIR in ~/.config/user-dirs.dirs, else ~/Pictures); on\n"
    "Windows in the local application data folder (%LOCALAPPDATA%\\Halvex) and the\n"
    "Pictures folder. Any other copy writes beside itself, and there only when it\n"
    "cannot. Where a screenshot went, or why it failed, is printed.\n"
    "\n"
    "On high-density screens every pixel of the picture is drawn as a block of N x N\n"
    "screen pixels, N a whole number from the desktop's scale and the screen's height;\n"
    "HALVEX_SCALE=N (1 to 8) sets it.\n";

// The exit status when the arguments ask for something other than a run;
// -1 when the program starts (with no arguments, or --kiosk alone).
static int answer_arguments(int argc, char** argv) {
    if (argc <= 1) return -1;
    std::string_view first = argv[1];
    if (double seconds = kiosk_argument(first); argc == 2 && seconds != 0) {
        if (seconds > 0) {
            enter_kiosk_mode(seconds);
            return -1;
        }
        std::fprintf(stderr, "halvex: %s: %s\nTry 'halvex --help' for more information.\n", argv[1],
                     kiosk_argument_error);
        return 2;
    }
    if (argc == 3 && first == "--demo") {
        std::string why;
        if (choose_start_demo(argv[2], &why)) return -1;
        std::fprintf(stderr, "halvex: cannot play demonstration: %s: %s\n", argv[2], why.c_str());
        return 2;
    }
    if (argc == 2 && first == "--version") {
        std::printf("halvex %s\n"
                    "Copyright (c) 2026 The Halvex developers\n"
                    "Licence: MIT; the caption font is under the Bitstream Vera licence. There is no warranty.\n",
                    HALVEX_VERSION);
        return 0;
    }
    if (argc == 2 && first == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    // Past a known option, the next argument is the one too many.
    if (argc == 2 && first == "--demo") {
        std::fprintf(stderr, "halvex: --demo needs a name or file\nTry 'halvex --help' for more information.\n");
        return 2;
    }
    bool known = first == "--version" || first == "--help" || kiosk_argument(first) > 0;
    int extra = first == "--demo" ? 3 : known ? 2 : 1;
    std::fprintf(stderr, "halvex: unexpected argument '%s'\nTry 'halvex --help' for more information.\n",
                 argv[extra]);
    return 2;
}

// The program's run: its frame loop's state, and its frames, one a call from
// the platform.
static frame_state program_state;

bool program_frame() { return run_frame(program_state).quit; }

int program_main(int argc, char** argv) {
    int answered = answer_arguments(argc, argv);
    if (answered >= 0) return answered;
    if (start_up(nullptr, start_options{}, program_state)) run_program_frames();
    return 0;
}
