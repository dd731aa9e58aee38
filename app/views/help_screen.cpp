// The help page as it is drawn; the frame loop shows it and waits for its keys.
#include "help_screen.h"

#include <cstring>

#include "app/views/layout.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/files.h"
#include "support/gfx_opengl/input.h"
#include "support/gfx_opengl/window.h"

// Draws the key list page from the current layout, in whatever font is selected. The list is kept
// as one string; the layout splits it into columns, and drawing reads those copies. Blank lines
// are more than spacing: the layout prefers to break columns at them.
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

void draw_help_page() {
    const help_layout& page = current_layout().help;
    begin_text();
    draw_text(page.title.x, page.title.y, "Key list:", 0xFFFFFF);
    end_text();
    begin_text();
    // The fixed page has a single column with the whole list; the compact one has up to
    // help_max_columns, each already wrapped and cut at line ends, so nothing is measured here.
    for (int c = 0; c < page.columns; c++)
        draw_text(page.column[c].x, page.column[c].y, {page.text[c], std::strlen(page.text[c]) + 1}, 0x00FFFF);
    end_text();
    begin_text();
    draw_text(page.press.x, page.press.y, "Press space to continue...", 0x0000FF);
    end_text();
}
