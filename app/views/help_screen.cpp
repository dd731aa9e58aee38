// The help page, modal inside a frame and left with the space bar, and the game
// caption with its goal drawn in the top left corner of every frame.
#include "help_screen.h"

#include "app/frame_loop.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/capture.h"
#include "support/gfx_opengl/gfx_opengl.h"

const char help_key_list[] =
    "P,K,W,G: Create matched Parallel, K-V, Waterbag or Gaussian beam\n(also resets simulation)\n\n"
    "2,3: Left/Right Steering Dipoles\n\n"
    "4,5: Focussing/Defocussing Quadrupoles\n\n"
    "6,7: Sextupoles\n\n"
    "8,9: Octupoles\n\n"
    "0,O: Apply solenoid field\n\n"
    "D: Toggle momentum spread\n\n"
    "F: Toggle FODO cell with matched beam\n\n"
    "I: Toggle ORVEL lattice with matched beam\n\n"
    "+: Increase simulation speed\n-: Decrease simulation speed\n\n"
    "H: Toggle highlighting of one particle\n\n"
    "A: Toggle phase-space graphs\n\n"
    "L: Toggle luminous particles\n\n"
    "S: Toggle scraper\nleft/right: Move scraper\n\n"
    "C: Toggle space-charge (uniform beam approximation)\n\n"
    "Q/Escape: Quit";

static const char goal_text[] =
    "Goal: to make the beam as small\nas possible to create collisions.\n\n"
    "The left/right arrow keys apply\n'quadrupole' magnets to change\nthe beam shape.\n\n"
    "'Luminosity' of collisions is shown\nat the right of the screen.\n\n"
    "Press Space Bar to reset.";

void draw_help_page() {
    begin_text();
    draw_text(100, 90, "Key list:", 0xFFFFFF);
    end_text();
    begin_text();
    draw_text(100, 120, help_key_list, 0x00FFFF);
    end_text();
    begin_text();
    draw_text(100, 500, "Press space to continue...", 0x0000FF);
    end_text();
}

void show_help_screen() {
    // What the frame drew so far shows while the page is drawn into the cleared buffer.
    present_frame();
    draw_help_page();
    capture_requested_frame();
    present_frame();

    // The F1 press that opened the page must be let go first, or a Space held
    // with it would close the page at once.
    // A size change (a resize, a rotation) clears what was shown: the page is
    // drawn again at the new size.
    auto wait_while_redrawing = [](auto still_waiting) {
        int width = screen_width, height = screen_height;
        while (still_waiting()) {
            if (!pump_in_wait()) return false;
            if (screen_width != width || screen_height != height) {
                width = screen_width;
                height = screen_height;
                draw_help_page();
                present_frame();
            }
        }
        return true;
    };
    if (!wait_while_redrawing([] { return key_held(vk::f1); })) return;
    wait_while_redrawing([] { return !key_held(vk::space); });
}

void draw_game_caption() {
    select_font("captionfont");
    begin_text();
    draw_text(0, 0, "Particle Beam Focussing Game", 0xFFFFFF);
    draw_text(0, static_cast<float>(2 * current_line_height), goal_text, 0x80C080);
    end_text();
    select_default_font();
}
