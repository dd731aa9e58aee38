// The one layout rule: the fixed placement where its pieces keep apart, clear
// of the pipe and on the screen, the compact one elsewhere, and the beam
// view's size to match. Texts are measured in the fonts their views draw
// with, taken as values; wrapping only moves line breaks to spaces, it never
// changes a word.
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/recording.h"
#include "app/transport.h"
#include "app/views/beam_view.h"
#include "app/views/game_caption.h"
#include "app/views/help_screen.h"
#include "app/views/measure_panel.h"
#include "app/views/pause_notice.h"
#include "app/views/phase_space.h"
#include "app/views/readouts.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr float gap = 8;           // between texts of the compact placement
constexpr float help_margin = 4;   // round the compact help page
constexpr float column_gap = 16;   // between the help page's columns

using box = layout_box;

// The boxes every text of the compact placement covers, for sizing the beam.
constexpr int max_boxes = 96;
struct box_list {
    box items[max_boxes];
    int count = 0;
    void add(float x0, float y0, float x1, float y1) {
        if (count < max_boxes) items[count++] = {x0, y0, x1, y1};
    }
};

float measure_line(const text_font& font, const char* text, size_t length) {
    char line[layout_text_size];
    length = std::min(length, sizeof line - 1);
    std::memcpy(line, text, length);
    line[length] = 0;
    return measure_text(font, {line, length + 1});
}

// Lines of a text are one line height and one pixel apart.
float line_step(const text_font& font) { return static_cast<float>(font.line_height + 1); }

// Copies text into out with every line longer than max_width broken at its
// last space that keeps it within, or, where its first word alone is too
// wide ("Focussing/Defocussing"), after the word's last slash that does; a
// word with neither stands alone.
void wrap_text(const text_font& font, const char* text, float max_width, char* out, size_t out_size) {
    size_t n = 0;
    auto put = [&](const char* s, size_t length) {
        length = std::min(length, out_size - 1 - n);
        std::memcpy(out + n, s, length);
        n += length;
    };
    auto fits = [&](const char* from, const char* to) {
        return measure_line(font, from, static_cast<size_t>(to - from)) <= max_width;
    };
    const char* line = text;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        const char* start = line;
        while (start < end) {
            // Take words while the line still fits; next is where the
            // following line starts (after the space, or at the slash's next letter).
            const char* cut = end;
            const char* next = end;
            if (!fits(start, end)) {
                cut = nullptr;
                for (const char* p = start; p < end; p++)
                    if (*p == ' ' && fits(start, p)) cut = p, next = p + 1;
                for (const char* p = start + 1; !cut && p < end && *p != ' '; p++)
                    if (p[-1] == '/' && fits(start, p)) cut = next = p;
                if (!cut) {
                    cut = std::find(start, end, ' ');
                    next = cut < end ? cut + 1 : end;
                }
            }
            put(start, static_cast<size_t>(cut - start));
            start = next;
            if (start < end) put("\n", 1);
        }
        if (!*end) break;
        put("\n", 1);
        line = end + 1;
    }
    out[n] = 0;
}

// Copies text into out with each run of line breaks made one.
void drop_blank_lines(const char* text, char* out, size_t out_size) {
    size_t n = 0;
    for (const char* p = text; *p && n + 1 < out_size; p++)
        if (!(*p == '\n' && n > 0 && out[n - 1] == '\n')) out[n++] = *p;
    out[n] = 0;
}

// Adds one box per line of text drawn at (x, y) in font.
void add_text_boxes(box_list* boxes, const text_font& font, float x, float y, const char* text) {
    const float step = line_step(font);
    for (const char* line = text;; y += step) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        float w = measure_line(font, line, length);
        if (w > 0) boxes->add(x, y, x + w, y + static_cast<float>(font.line_height));
        if (!end) break;
        line = end + 1;
    }
}

// The widest line of a text.
float text_width(const text_font& font, const char* text) {
    float width = 0;
    for (const char* line = text;;) {
        const char* end = std::strchr(line, '\n');
        width = std::max(width, measure_line(font, line, end ? static_cast<size_t>(end - line) : std::strlen(line)));
        if (!end) break;
        line = end + 1;
    }
    return width;
}

int count_lines(const char* text) { return 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n')); }

// The largest disc inside the screen, its centre above max_centre_y (and in
// column fixed_x unless that is negative), that stays clear of every box.
void clear_disc(const box_list& boxes, int width, int height, float max_centre_y, int fixed_x, int* cx, int* cy,
                int* radius) {
    const int steps = 96;
    double best = -1, best_off = 0;
    for (int j = 0; j <= steps; j++) {
        const double y = max_centre_y * static_cast<float>(j) / static_cast<float>(steps);
        for (int i = 0; i <= steps; i++) {
            const double x = fixed_x >= 0 ? fixed_x : static_cast<double>(width) * i / steps;
            // The wall's outer edge keeps two pixels inside the screen, so the
            // whole ring shows however its line is rounded.
            double r = std::min({x, width - x, y, height - y}) - 2;
            // A centre that cannot come within half a pixel of the best is dropped early.
            for (int k = 0; k < boxes.count && r >= best - 0.5; k++) {
                const box& b = boxes.items[k];
                const double dx = std::max({b.x0 - x, 0.0, x - b.x1});
                const double dy = std::max({b.y0 - y, 0.0, y - b.y1});
                r = std::min(r, std::sqrt(dx * dx + dy * dy));
            }
            // Of equal discs, the one nearest the screen's middle.
            const double off = std::fabs(x - width / 2.0) + std::fabs(y - height / 2.0);
            if (r > best + 0.5 || (r >= best - 0.5 && off < best_off)) {
                if (r > best) best = r;
                best_off = off;
                *cx = static_cast<int>(x);
                *cy = static_cast<int>(y);
            }
        }
    }
    // A pixel short of the nearest text, so the wall's edge never touches it.
    *radius = std::max(1, static_cast<int>(best) - 1);
}

void fixed_help(help_layout* h) {
    h->title = {100, 90};
    h->columns = 1;
    h->column[0] = {100, 120};
    std::snprintf(h->text[0], layout_text_size, "%s", help_key_list);
    h->press = {100, 500};
}

// Whether the fixed page holds the key list whole on the screen, above its last line.
bool fixed_help_fits(int width, int height) {
    const text_font font = find_text_font("ncgibig");
    const float list_bottom = 120 + static_cast<float>(count_lines(help_key_list)) * line_step(font);
    return 100 + text_width(font, help_key_list) <= static_cast<float>(width) && list_bottom <= 500 &&
           500 + static_cast<float>(font.line_height) <= static_cast<float>(height);
}

// The key list's lines wrapped to the column width and dealt into columns,
// each column broken at a blank line where one is near, never starting with one.
void compact_help(help_layout* h, int width, int height) {
    const text_font font = find_text_font("ncgibig");
    const float step = line_step(font);
    const float list_top = help_margin + 2 * step;
    float best_height = 1e30f;
    for (int n = 1; n <= help_max_columns; n++) {
        const float column_width =
            (static_cast<float>(width) - 2 * help_margin - static_cast<float>(n - 1) * column_gap) / static_cast<float>(n);
        char wrapped[layout_text_size * 2];
        wrap_text(font, help_key_list, column_width, wrapped, sizeof wrapped);
        const int total = count_lines(wrapped);
        const int target = (total + n - 1) / n;

        help_layout candidate{};
        candidate.columns = n;
        int column = 0, lines_in_column = 0, tallest = 0;
        size_t used = 0;
        for (const char* line = wrapped;;) {
            const char* end = std::strchr(line, '\n');
            size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
            const bool blank = length == 0;
            if (column + 1 < n && lines_in_column >= target && (blank || lines_in_column >= target + 3)) {
                column++;
                lines_in_column = 0;
                used = 0;
            }
            if (!(blank && lines_in_column == 0)) {
                char* out = candidate.text[column];
                if (lines_in_column > 0 && used + 1 < layout_text_size) out[used++] = '\n';
                length = std::min(length, layout_text_size - 1 - used);
                std::memcpy(out + used, line, length);
                used += length;
                out[used] = 0;
                lines_in_column++;
                tallest = std::max(tallest, lines_in_column);
            }
            if (!end) break;
            line = end + 1;
        }
        candidate.columns = column + 1;
        const float page_bottom = list_top + static_cast<float>(tallest + 1) * step + static_cast<float>(font.line_height);
        if (page_bottom < best_height) {
            best_height = page_bottom;
            candidate.title = {help_margin, help_margin};
            for (int c = 0; c < candidate.columns; c++)
                candidate.column[c] = {std::floor(help_margin + static_cast<float>(c) * (column_width + column_gap)), list_top};
            candidate.press = {help_margin, list_top + static_cast<float>(tallest + 1) * step};
            *h = candidate;
        }
        if (page_bottom <= static_cast<float>(height) - help_margin) break;
    }
}


bool overlaps(const box& a, const box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// A w x h box at (x, y), or, where that overlaps a text or leaves the screen,
// the nearest one that does neither with its edges against a text's or the
// screen's; (x, y) itself when there is none.
box nearest_free_box(const box_list& boxes, int width, int height, float x, float y, float w, float h) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    float xs[2 * max_boxes + 3] = {x, 0, W - w}, ys[2 * max_boxes + 3] = {y, 0, H - h};
    int nx = 3, ny = 3;
    for (int k = 0; k < boxes.count; k++) {
        xs[nx++] = std::floor(boxes.items[k].x1 + gap), xs[nx++] = std::floor(boxes.items[k].x0 - w - gap);
        ys[ny++] = std::floor(boxes.items[k].y1 + gap), ys[ny++] = std::floor(boxes.items[k].y0 - h - gap);
    }
    box best{x, y, x + w, y + h};
    float best_distance = 1e30f;
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++) {
            const box c{xs[i], ys[j], xs[i] + w, ys[j] + h};
            if (c.x0 < 0 || c.y0 < 0 || c.x1 > W || c.y1 > H) continue;
            const float distance = std::fabs(c.x0 - x) + std::fabs(c.y0 - y);
            if (distance >= best_distance) continue;
            bool free = true;
            for (int k = 0; k < boxes.count && free; k++) free = !overlaps(c, boxes.items[k]);
            if (free) best = c, best_distance = distance;
        }
    return best;
}

// ---- the pieces ------------------------------------------------------------

// The goal at its own line breaks, before any wrapping.
text_extent goal_extent() {
    const text_font font = find_text_font(caption_font);
    return {text_width(font, game_goal_text),
            static_cast<float>(count_lines(game_goal_text) - 1) * line_step(font) + static_cast<float>(font.line_height)};
}

// The luminosity figures' row in the fixed placement.
constexpr float figures_y = 50;

float caption_line() { return static_cast<float>(find_text_font(caption_font).line_height); }
float label_line() { return static_cast<float>(find_text_font("ncgibig").line_height); }

// One row per piece: the view's extent, its place in the fixed placement,
// and where the compact placement puts it when it floats (the free place
// nearest that fraction of the screen; a negative one for the pieces the
// compact rule places itself). A right-hand column text moves in to end at
// the screen's edge where it is wider than the room right of its place. A
// piece of the phase-space panel is drawn only with the panel's beam view. A
// piece shown only at times has a place only while it is shown; one placed
// before the beam floats among the corner texts and the beam view's disc is
// sized to clear it, with and without the panel.
struct piece_rule {
    text_extent (*extent)();
    text_place (*fixed)(int W, int H);
    float anchor_x, anchor_y;
    bool right_column = false, panel_only = false, at_times = false, before_beam = false;
};
const piece_rule piece_rules[piece_count] = {
    // caption
    {caption_extent, [](int, int) { return text_place{0, 0}; }, -1, -1, false},
    // goal
    {goal_extent, [](int, int) { return text_place{0, 2 * caption_line()}; }, -1, -1, false},
    // mode labels
    {mode_labels_extent, [](int W, int) { return text_place{static_cast<float>(W / 2), 0}; }, -1, -1, false},
    // bend label
    {bend_label_extent, [](int W, int) { return text_place{static_cast<float>(W / 4), 0}; }, -1, -1, false, false, true},
    // readouts
    {readouts_extent, [](int W, int) { return text_place{static_cast<float>(3 * W / 4), 0}; }, -1, -1, true},
    // luminosity figures and loss
    {figures_extent, [](int W, int) { return text_place{static_cast<float>(3 * W / 4), figures_y}; }, -1, -1, true},
    // Reset
    {reset_extent, [](int W, int) { return text_place{static_cast<float>(W / 2), 50}; }, -1, -1, false, false, true},
    // lattice texts
    {lattice_extent, [](int W, int) { return text_place{static_cast<float>(W / 4), 20}; }, -1, -1, false, false, true},
    // statistics, between the graphs
    {statistics_extent,
     [](int W, int H) { return text_place{std::floor(static_cast<float>(0.45 * W)), static_cast<float>(3 * H / 4)}; },
     0.45f,
     0.75f, false, true},
    // hint
    {hint_extent, [](int, int H) { return text_place{0, static_cast<float>(H) - label_line()}; }, -1, -1, false},
    // pause notice: a line below the goal, never lower than a line above the middle
    {pause_extent,
     [](int, int H) {
         const float line = caption_line();
         return text_place{0, std::min(14 * line, static_cast<float>(H / 2) - line)};
     },
     0, 0.4f, false},
    // measurement panel: an eighth of its line under the luminosity figures and
    // from the right edge, where a 16:9 screen leaves room beside the pipe
    {measure_panel_extent,
     [](int W, int H) {
         const float edge = static_cast<float>(measure_panel_line_height(W, H)) / 8;
         return text_place{static_cast<float>(W) - measure_panel_extent().width - edge,
                           figures_y + figures_extent().height + edge};
     },
     0, 1, false, false, true, true},
    // recording notice, two lines above the bottom right corner
    {recording_notice_extent,
     [](int W, int H) {
         const text_extent e = recording_notice_extent();
         return text_place{static_cast<float>(W) - e.width - 8, static_cast<float>(H) - 2 * caption_line()};
     },
     1, 1, false, false, true, true},
};

bool piece_shown(const screen_layout& L, int piece) { return L.shown[piece] && !L.left_out[piece]; }

// The box a piece covers at its place, the right-hand column's moved in.
box piece_box(int piece, text_place at, text_extent e, int width) {
    float x = at.x;
    if (piece_rules[piece].right_column) x = std::min(x, std::max(0.0f, static_cast<float>(width) - e.width));
    return {x, at.y, x + e.width, at.y + e.height};
}

// The fixed placement's beam view: the pipe's outer wall centred, the panel's
// a third smaller and higher.
struct disc {
    double x, y, r;
};
disc fixed_disc(int width, int height, bool panel) {
    const double zoom = panel ? 1.5 : 1.0;
    const double scale = width / (zoom * (width * 0.15 / height));
    return {static_cast<double>(width / 2), panel ? static_cast<double>(static_cast<int>(0.36 * height)) : height / 2,
            aperture_radius * scale * 1.02};
}

double distance_to(const box& b, double x, double y) {
    const double dx = std::max({b.x0 - x, 0.0, x - b.x1});
    const double dy = std::max({b.y0 - y, 0.0, y - b.y1});
    return std::sqrt(dx * dx + dy * dy);
}


// The graphs' axes as boxes a pixel wide.
void add_axes(box_list* boxes, const box& g) {
    const float row = std::floor((g.y0 + g.y1) / 2), column = std::floor((g.x0 + g.x1) / 2);
    boxes->add(g.x0, row, g.x1, row + 1);
    boxes->add(column, g.y0, column + 1, g.y1);
}

void fixed_layout(screen_layout* L, int width, int height) {
    for (int p = 0; p < piece_count; p++) {
        L->at[p] = piece_rules[p].fixed(width, height);
        L->box[p] = piece_box(p, L->at[p], piece_rules[p].extent(), width);
    }
    std::snprintf(L->goal_text, layout_text_size, "%s", game_goal_text);
    L->graph[0] = {0, static_cast<float>(height / 2), static_cast<float>(width / 3), static_cast<float>(height)};
    L->graph[1] = {static_cast<float>(2 * width / 3), static_cast<float>(height / 2), static_cast<float>(width),
                   static_cast<float>(height)};
    L->ring = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    L->ring_anchor = {static_cast<float>(width / 4), static_cast<float>(height / 3)};
    fixed_help(&L->help);
}

// Whether the fixed placement holds every shown piece apart, on the screen,
// clear of the pipe's disc with and without the panel and of the graphs' axes.
bool fixed_fits(const screen_layout& L, int width, int height) {
    box_list axes;
    add_axes(&axes, L.graph[0]);
    add_axes(&axes, L.graph[1]);
    const disc discs[2] = {fixed_disc(width, height, false), fixed_disc(width, height, true)};
    for (int p = 0; p < piece_count; p++) {
        if (!piece_shown(L, p)) continue;
        const box& b = L.box[p];
        if (b.x0 < 0 || b.y0 < 0 || b.x1 > static_cast<float>(width) || b.y1 > static_cast<float>(height)) return false;
        for (int panel = piece_rules[p].panel_only; panel < 2; panel++)
            if (distance_to(b, discs[panel].x, discs[panel].y) < discs[panel].r) return false;
        for (int k = 0; k < axes.count; k++)
            if (overlaps(b, axes.items[k])) return false;
        for (int q = p + 1; q < piece_count; q++)
            if (piece_shown(L, q) && overlaps(b, L.box[q])) return false;
    }
    return true;
}

// Whether a box stays on the screen clear of every box in the list.
bool free_at(const box_list& boxes, const box& c, int width, int height) {
    if (c.x0 < 0 || c.y0 < 0 || c.x1 > static_cast<float>(width) || c.y1 > static_cast<float>(height)) return false;
    for (int k = 0; k < boxes.count; k++)
        if (overlaps(c, boxes.items[k])) return false;
    return true;
}

void add_disc_square(box_list* boxes, double x, double y, double r) {
    boxes->add(static_cast<float>(x - r), static_cast<float>(y - r), static_cast<float>(x + r),
               static_cast<float>(y + r));
}

// The w x h box free of every listed box nearest (x, y), or none (an empty box).
box free_box_near(const box_list& boxes, int width, int height, float x, float y, float w, float h) {
    const box b = nearest_free_box(boxes, width, height, x, y, w, h);
    return free_at(boxes, b, width, height) ? b : box{0, 0, 0, 0};
}

bool empty(const box& b) { return b.x1 <= b.x0 || b.y1 <= b.y0; }

// ---- the band of the game's texts, where the page shows the others ---------

// The texts of the band beside or over the pipe, in the order they are
// packed; the help hint keeps its corner.
constexpr layout_piece band_pieces[] = {piece_figures, piece_readouts,   piece_mode_labels,
                                        piece_reset,   piece_bend_label, piece_lattice};

// The band's texts packed into a band `length` long (across the screen for a
// band over the pipe, down it for one beside it), its depth the other way
// unbounded: each text at the free place, a gap from every other, whose foot
// is nearest the band's start, and of those the one nearest its anchor: the
// figures at the band's start, the others at its start too or at its far end
// (beside the figures where there is room), whichever leaves the band
// thinner. Depth: how thick the band is, with a gap before the pipe; none
// holds (infinite) where a text is longer than the band. The texts keep
// band_edge from the screen's edges, room for the figures' raised powers of
// ten.
constexpr float band_edge = 4;
struct band_packing {
    float depth;
    box at[piece_count];  // along and across the band: x and y over the pipe, y and x beside it
};
band_packing pack_band(const screen_layout& L, const text_extent* extent, bool over, float length) {
    band_packing best{INFINITY, {}};
    for (bool far_end : {false, true}) {
        band_packing packing{0, {}};
        box placed[piece_count];
        int n = 0;
        for (layout_piece p : band_pieces) {
            if (!piece_shown(L, p)) continue;
            const float along = over ? extent[p].width : extent[p].height;
            const float across = over ? extent[p].height : extent[p].width;
            if (along > length - 2 * band_edge) {
                packing.depth = INFINITY;
                break;
            }
            const float last = length - band_edge - along;
            const float anchor = far_end && p != piece_figures ? last : band_edge;
            float us[2 * piece_count + 3] = {anchor, band_edge, last}, vs[2 * piece_count + 1] = {band_edge};
            int nu = 3, nv = 1;
            for (int k = 0; k < n; k++) {
                us[nu++] = placed[k].x1 + gap, us[nu++] = placed[k].x0 - gap - along;
                vs[nv++] = placed[k].y1 + gap, vs[nv++] = placed[k].y0 - gap - across;
            }
            box chosen{0, 0, 0, 0};
            float nearest = INFINITY;
            for (int i = 0; i < nu; i++)
                for (int j = 0; j < nv; j++) {
                    const box c{us[i], vs[j], us[i] + along, vs[j] + across};
                    // The band kept thin first: the lowest foot, then the nearest the anchor.
                    const float distance = c.y1 * 8192 + std::fabs(c.x0 - anchor);
                    if (c.x0 < band_edge || c.x0 > last || c.y0 < band_edge || distance >= nearest) continue;
                    bool free = true;
                    for (int k = 0; k < n && free; k++)
                        free = !overlaps({c.x0 - gap, c.y0 - gap, c.x1 + gap, c.y1 + gap}, placed[k]);
                    if (free) chosen = c, nearest = distance;
                }
            placed[n++] = chosen;
            packing.at[p] = chosen;
            packing.depth = std::max(packing.depth, chosen.y1 + gap);
        }
        if (packing.depth < best.depth) best = packing;
    }
    return best;
}

// The band's depth at every length it may be given, as steps from the
// shortest that holds it, each as thin as the band can be at that length or
// any shorter one: over the pipe its height by the screen's width, beside it
// its width by the height. Made again when the band's pieces shown change
// (the Reset label and the lattice mode's texts come and go); the layout and
// the page both shape the band by them.
struct band_table {
    int shown = -1;  // a bit for each of band_pieces shown
    std::vector<band_step> over, beside;
};
int band_shown(const screen_layout& L) {
    int shown = 0;
    for (int i = 0; i < static_cast<int>(std::size(band_pieces)); i++)
        if (piece_shown(L, band_pieces[i])) shown |= 1 << i;
    return shown;
}
const band_table& band_steps(const screen_layout& L, const text_extent* extent) {
    static band_table table;
    if (table.shown == band_shown(L)) return table;
    table.shown = band_shown(L);
    for (bool over : {true, false}) {
        float thinnest = 0;
        for (layout_piece p : band_pieces)
            if (piece_shown(L, p))
                thinnest = std::max(thinnest, (over ? extent[p].height : extent[p].width) + band_edge + gap);
        std::vector<band_step>& steps = over ? table.over : table.beside;
        steps.clear();
        float last = INFINITY;
        for (int length = 1; length <= 4096 && last > thinnest; length++) {
            const float depth = pack_band(L, extent, over, static_cast<float>(length)).depth;
            if (depth < last) steps.push_back({length, static_cast<int>(std::ceil(depth))});
            last = std::min(last, depth);
        }
    }
    return table;
}

// The step for a band of at most this length: the longest that is no longer.
const band_step* step_within(const std::vector<band_step>& steps, float length) {
    const band_step* within = nullptr;
    for (const band_step& s : steps)
        if (static_cast<float>(s.length) <= length) within = &s;
    return within;
}

// The band over the pipe at the screen's top (in its middle where it is
// shorter than the width), or beside it at the right (where the luminosity
// bar stands), whichever leaves the larger pipe; the band's texts placed in
// it and their boxes added. Returns the room left for the pipe; nothing is
// placed, and the room is empty, where a band would leave too little of it.
box band_layout(screen_layout* L, const text_extent* extent, int width, int height, box_list* boxes) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const band_table& table = band_steps(*L, extent);
    const band_step *over = step_within(table.over, W), *beside = step_within(table.beside, H);
    const float over_pipe = over ? std::min(W, H - static_cast<float>(over->depth)) : -1;
    const float beside_pipe = beside ? std::min(H, W - static_cast<float>(beside->depth)) : -1;
    const bool is_over = over && (!beside || over_pipe >= beside_pipe);
    // A band that leaves the pipe less than a quarter of the short side is no help.
    if (std::max(over_pipe, beside_pipe) < std::min(W, H) / 4) return box{0, 0, 0, 0};
    const band_step& step = is_over ? *over : *beside;
    const band_packing band = pack_band(*L, extent, is_over, static_cast<float>(step.length));
    const float depth = static_cast<float>(step.depth);
    const float shift = std::floor((W - static_cast<float>(step.length)) / 2);
    for (layout_piece p : band_pieces) {
        if (!piece_shown(*L, p)) continue;
        const box& b = band.at[p];
        L->at[p] = is_over ? text_place{shift + b.x0, b.y0}
                           : text_place{W - depth + gap + b.y0 - band_edge, b.x0};
        const box placed = piece_box(p, L->at[p], extent[p], width);
        boxes->add(placed.x0, placed.y0, placed.x1, placed.y1);
    }
    return is_over ? box{0, std::min(H, depth), W, H} : box{0, 0, std::max(0.0f, W - depth), H};
}

// Tells the page the band's steps when they change.
void tell_page_band_steps(const screen_layout& L) {
    text_extent extent[piece_count];
    for (int p = 0; p < piece_count; p++) extent[p] = piece_rules[p].extent();
    static int told = -1;  // for these pieces shown
    const band_table& table = band_steps(L, extent);
    if (told == table.shown) return;
    told = table.shown;
    tell_page_band(table.over, table.beside);
}

void compact_layout(screen_layout* L, int width, int height, bool band = true) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    L->crowded = false;
    box_list boxes;
    text_extent extent[piece_count];
    for (int p = 0; p < piece_count; p++) extent[p] = piece_rules[p].extent();

    // The right-hand column at its widest.
    const text_font big = find_text_font("ncgibig");
    const text_font figures = find_text_font(":scale=2");
    const float figure_step = static_cast<float>(figures.line_height);
    float column_width = 0;
    for (int p : {piece_mode_labels, piece_bend_label, piece_readouts, piece_figures, piece_reset, piece_lattice})
        column_width = std::max(column_width, extent[p].width);
    column_width = std::min(W, column_width);

    // Caption and goal at the top left. The goal goes beside the column,
    // wrapped to the room left of it, where it fits there above the hint;
    // else across the screen with the column under it. Where neither fits,
    // the goal is tried again without the blank lines between its paragraphs;
    // where it still does not (a phone's small box), it is left out rather
    // than drawn over the readouts, whose figures are the game.
    const text_font caption = find_text_font(caption_font);
    const float caption_width = extent[piece_caption].width;
    const float caption_height = static_cast<float>(caption.line_height);
    const float goal_top = 2 * caption_height;
    const float column_height = mode_label_step + 20 + 50 + 6 * figure_step + extent[piece_lattice].height;
    const float beside = W - column_width - gap;
    // The column's foot may come down beside the hint, not onto it.
    const float hint_width = extent[piece_hint].width;
    const float column_floor = W - column_width >= hint_width + gap ? H : H - static_cast<float>(big.line_height);
    char tight_goal[layout_text_size];
    drop_blank_lines(game_goal_text, tight_goal, sizeof tight_goal);
    bool placed = false;
    for (const char* goal : {game_goal_text, static_cast<const char*>(tight_goal)}) {
        if (L->page_texts || L->left_out[piece_goal]) break;
        if (beside >= caption_width) {
            wrap_text(caption, goal, beside, L->goal_text, layout_text_size);
            const float bottom = goal_top + static_cast<float>(count_lines(L->goal_text) - 1) * line_step(caption) +
                                 caption_height;
            if (bottom <= H - static_cast<float>(big.line_height)) {
                placed = true;
                break;
            }
        }
        wrap_text(caption, goal, W, L->goal_text, layout_text_size);
        if (goal_top + static_cast<float>(count_lines(L->goal_text)) * line_step(caption) + gap + column_height <=
            column_floor) {
            placed = true;
            break;
        }
    }
    if (!placed) L->goal_text[0] = 0;
    const float goal_width = text_width(caption, L->goal_text);
    // The column at the top right where the caption and goal leave room
    // beside it, else under them.
    const float goal_bottom =
        placed ? goal_top + static_cast<float>(count_lines(L->goal_text)) * line_step(caption) : caption_height;
    L->at[piece_caption] = {0, 0};
    L->at[piece_goal] = {0, goal_top};
    // Where the page shows the caption and the goal, the other texts go in a
    // band of their own beside or over the pipe (unless told not to try it).
    auto place_hint = [&] {
        L->at[piece_hint] = {0, H - static_cast<float>(big.line_height)};
        boxes.add(0, L->at[piece_hint].y, hint_width, H);
    };
    const box pipe_room = L->page_texts && band ? band_layout(L, extent, width, height, &boxes) : box{0, 0, 0, 0};
    if (!empty(pipe_room)) {
        // The hint where the band leaves room for it, nearest its corner,
        // so that the pipe need not keep clear of it; else in the corner.
        const float hint_height = static_cast<float>(big.line_height);
        box_list off_pipe = boxes;
        off_pipe.add(pipe_room.x0, pipe_room.y0, pipe_room.x1, pipe_room.y1);
        const box spare = free_box_near(off_pipe, width, height, 0, H - hint_height, hint_width, hint_height);
        if (empty(spare)) {
            place_hint();
        } else {
            L->at[piece_hint] = {spare.x0, spare.y0};
            boxes.add(spare.x0, spare.y0, spare.x1, spare.y1);
        }
    } else {
        if (!L->page_texts) {
            add_text_boxes(&boxes, caption, 0, 0, game_caption_text);
            add_text_boxes(&boxes, caption, 0, goal_top, L->goal_text);
        }
        const bool side_by_side = L->page_texts || std::max(caption_width, goal_width) + gap + column_width <= W;
        const float top = side_by_side ? 0 : std::floor(goal_bottom + gap);
        const float x = std::floor(std::max(0.0f, W - column_width));
        L->at[piece_mode_labels] = {x, top};
        L->at[piece_bend_label] = {x, top + mode_label_step + 10};
        L->at[piece_readouts] = {x, top + mode_label_step + 20};
        L->at[piece_figures] = {x, L->at[piece_readouts].y + 50};
        L->at[piece_reset] = {x, L->at[piece_figures].y + 4.5f * figure_step};
        L->at[piece_lattice] = {x, L->at[piece_reset].y + 1.5f * figure_step};
        for (int p : {piece_mode_labels, piece_bend_label, piece_readouts, piece_figures, piece_reset}) {
            const box b = piece_box(p, L->at[p], extent[p], width);
            boxes.add(b.x0, b.y0, b.x1, b.y1);
        }

        // The hint in the bottom left corner, whole.
        place_hint();

        // The lattice texts end the column; where they would run off the screen's
        // foot (a phone's box under the page's own texts) they take the free
        // place nearest the column's foot, if there is one that leaves the
        // statistics a place too.
        const text_extent& lattice_size = extent[piece_lattice];
        box lattice = piece_box(piece_lattice, L->at[piece_lattice], lattice_size, width);
        if (lattice.y1 > H) {
            const box moved = free_box_near(boxes, width, height, x, std::max(0.0f, column_floor - lattice_size.height),
                                            lattice_size.width, lattice_size.height);
            box_list with_moved = boxes;
            with_moved.add(moved.x0, moved.y0, moved.x1, moved.y1);
            const piece_rule& stats = piece_rules[piece_statistics];
            if (!empty(moved) && !empty(free_box_near(with_moved, width, height, std::floor(stats.anchor_x * W),
                                                      std::floor(stats.anchor_y * H), extent[piece_statistics].width,
                                                      extent[piece_statistics].height))) {
                lattice = moved;
                L->at[piece_lattice] = {lattice.x0, lattice.y0};
            }
        }
        boxes.add(lattice.x0, lattice.y0, lattice.x1, lattice.y1);
    }

    // A floating piece at the free place nearest its anchor, clear of the
    // texts placed so far.
    auto place_floating = [&](int p) {
        const box b = nearest_free_box(boxes, width, height, std::floor(piece_rules[p].anchor_x * W),
                                       std::floor(piece_rules[p].anchor_y * H), extent[p].width, extent[p].height);
        if (piece_rules[p].before_beam && !free_at(boxes, b, width, height)) L->crowded = true;
        L->at[p] = {b.x0, b.y0};
        boxes.add(b.x0, b.y0, b.x1, b.y1);
    };
    // The shown pieces placed before the beam, which clears them.
    for (int p = 0; p < piece_count; p++)
        if (piece_rules[p].before_beam && piece_shown(*L, p)) place_floating(p);

    // Where the page shows the texts the pipe fills the room the band leaves,
    // up to the screen's short side with a margin of 2 % of it on each side,
    // unless the hint in its corner or a piece placed before the beam is in
    // the way.
    const int page_radius = static_cast<int>(0.48f * std::min(W, H));
    bool in_room = !empty(pipe_room);
    if (in_room) {
        const float cx = std::floor((pipe_room.x0 + pipe_room.x1) / 2);
        const float cy = std::floor((pipe_room.y0 + pipe_room.y1) / 2);
        const float r = std::min({static_cast<float>(page_radius), cx - pipe_room.x0 - 2, pipe_room.x1 - cx - 2,
                                  cy - pipe_room.y0 - 2, pipe_room.y1 - cy - 2});
        for (int k = 0; k < boxes.count; k++) in_room = in_room && distance_to(boxes.items[k], cx, cy) >= r + 1;
        L->beam_x = static_cast<int>(cx), L->beam_y = static_cast<int>(cy);
        L->beam_radius = std::max(1, static_cast<int>(r));
    }
    if (!in_room) {
        clear_disc(boxes, width, height, H, -1, &L->beam_x, &L->beam_y, &L->beam_radius);
        if (L->page_texts) L->beam_radius = std::min(L->beam_radius, page_radius);
    }

    // The other pieces that float (the statistics between the graphs).
    for (int p = 0; p < piece_count; p++)
        if (piece_rules[p].anchor_x >= 0 && p != piece_pause && !piece_rules[p].before_beam) place_floating(p);

    // The graphs in the bottom corners, as large as both can be (a third of
    // the width, half the height at most) clear of every text.
    L->graph[0] = L->graph[1] = box{0, 0, 0, 0};
    for (float g = std::floor(std::min(W / 3, H / 2)); g >= 24; g = std::floor(g * 0.9f)) {
        const box left = free_box_near(boxes, width, height, 0, H - g, g, g);
        if (empty(left)) continue;
        box_list with_left = boxes;
        with_left.add(left.x0, left.y0, left.x1, left.y1);
        const box right = free_box_near(with_left, width, height, W - g, H - g, g, g);
        if (empty(right)) continue;
        L->graph[0] = left;
        L->graph[1] = right;
        break;
    }

    // With the panel the beam keeps its column and shrinks or moves to clear
    // the statistics and the graphs too; the graphs' points may cross it, as
    // they do the fixed placement's beam. Where the page shows the texts the
    // beam may move sideways as well.
    box_list panel = boxes;
    for (const box& g : L->graph)
        if (!empty(g)) panel.add(g.x0, g.y0, g.x1, g.y1);
    L->panel_beam_x = L->beam_x;
    clear_disc(panel, width, height, H, L->page_texts ? -1 : L->beam_x, &L->panel_beam_x, &L->panel_beam_y,
               &L->panel_beam_radius);
    if (L->page_texts) L->panel_beam_radius = std::min(L->panel_beam_radius, page_radius);

    // The pause notice under the goal, or the nearest place clear of every
    // text, graph and either beam view; where the page shows the goal, the
    // page says it.
    box_list taken = panel;
    add_disc_square(&taken, L->beam_x, L->beam_y, L->beam_radius);
    add_disc_square(&taken, L->panel_beam_x, L->panel_beam_y, L->panel_beam_radius);
    if (!L->page_texts) {
        const box pause = nearest_free_box(taken, width, height, 0, std::floor(goal_bottom + gap),
                                           extent[piece_pause].width, extent[piece_pause].height);
        if (!free_at(taken, pause, width, height)) L->crowded = true;
        L->at[piece_pause] = {pause.x0, pause.y0};
        taken.add(pause.x0, pause.y0, pause.x1, pause.y1);
    }

    // The ring map, a line drawing, in the largest box left free (of widths
    // and heights from a tenth to half the screen's) nearest a quarter of the
    // width and a third of the height.
    L->ring = box{0, 0, 0, 0};
    float largest = 0;
    for (float fw = 0.5f; fw >= 0.1f; fw *= 0.85f)
        for (float fh = 0.5f; fh >= 0.1f; fh *= 0.85f) {
            const float w = std::floor(W * fw), h = std::floor(H * fh);
            if (w * h <= largest) continue;
            const box r =
                free_box_near(taken, width, height, std::floor(W / 4 - w / 2), std::floor(H / 3 - h / 2), w, h);
            if (!empty(r)) L->ring = r, largest = w * h;
        }
    // The map's anchor stays at its fixed place where the box holds it with
    // room round it, else it moves to the box's middle.
    const text_place anchor{static_cast<float>(width / 4), static_cast<float>(height / 3)};
    const float room = std::floor(std::min(W, H) / 10);
    if (anchor.x - room >= L->ring.x0 && anchor.x + room <= L->ring.x1 && anchor.y - room >= L->ring.y0 &&
        anchor.y + room <= L->ring.y1)
        L->ring_anchor = anchor;
    else
        L->ring_anchor = {std::floor((L->ring.x0 + L->ring.x1) / 2), std::floor((L->ring.y0 + L->ring.y1) / 2)};

    for (int p = 0; p < piece_count; p++) L->box[p] = piece_box(p, L->at[p], extent[p], width);
    // The goal's box is its wrapped lines'.
    L->box[piece_goal] = {0, goal_top, goal_width,
                          placed ? goal_top + static_cast<float>(count_lines(L->goal_text) - 1) * line_step(caption) +
                                       caption_height
                                 : goal_top};
    compact_help(&L->help, width, height);
}

bool for_page = false;

// The layout of a width x height screen with the loaded fonts.
void make_layout(screen_layout* out, int width, int height, const bool (&shown)[piece_count]) {
    out->width = width;
    out->height = height;
    std::copy(shown, shown + piece_count, out->shown);
    std::fill(out->left_out, out->left_out + piece_count, false);
    out->page_texts = for_page || page_shows_texts();
    fixed_layout(out, width, height);
    out->compact = out->page_texts || !fixed_fits(*out, width, height);
    if (out->page_texts) tell_page_band_steps(*out);
    if (out->compact) {
        compact_layout(out, width, height);
        // Where the pieces shown at times leave a floating piece no room, the
        // goal makes way for them first, then they are left out, the last of
        // the table first, as long as that helps.
        int leaving[piece_count + 1];
        int n = 0;
        for (int p = piece_count - 1; p >= 0; p--)
            if (piece_rules[p].at_times && piece_rules[p].before_beam && shown[p]) {
                if (n == 0) leaving[n++] = piece_goal;
                leaving[n++] = p;
            }
        for (int i = 0; i < n && out->crowded; i++) {
            out->left_out[leaving[i]] = true;
            compact_layout(out, width, height);
        }
        if (out->crowded && n > 0) {
            std::fill(out->left_out, out->left_out + piece_count, false);
            compact_layout(out, width, height);
        }
    }
    // On a box too small for the band and a pipe that fills the rest, the
    // column at the top right where it leaves the larger pipe and a place
    // for every piece shown before the beam.
    if (out->page_texts) {
        screen_layout column = *out;
        compact_layout(&column, width, height, false);
        if (!column.crowded && column.beam_radius > out->beam_radius) *out = column;
    }
    // The help page is a screen of its own, by the same rule: its fixed page
    // wherever that holds the key list.
    if (fixed_help_fits(width, height)) fixed_help(&out->help);
}

// The pieces shown only at times that the frame says it shows.
bool shown_at_times[piece_count];

}  // namespace

void layout_show(layout_piece piece, bool shown) { shown_at_times[piece] = shown; }

void layout_for_page(bool page) { for_page = page; }

const screen_layout& current_layout() {
    static screen_layout layout;
    static bool made_for_page = false;
    bool shown[piece_count];
    for (int p = 0; p < piece_count; p++) shown[p] = !piece_rules[p].at_times || shown_at_times[p];
    if (layout.width != screen_width || layout.height != screen_height ||
        !std::equal(shown, shown + piece_count, layout.shown) || made_for_page != for_page) {
        make_layout(&layout, screen_width, screen_height, shown);
        made_for_page = for_page;
    }
    return layout;
}

void place_beam_view(bool phase_space_panel) {
    const screen_layout& L = current_layout();
    if (!L.compact) {
        const double zoom = phase_space_panel ? 1.5 : 1.0;
        view_scale = screen_width / (zoom * view_aspect);
        view_centre_x = screen_width / 2;
        view_centre_y = phase_space_panel ? static_cast<int>(0.36 * screen_height) : screen_height / 2;
        return;
    }
    // The radius given is the wall's outer edge, 2 % beyond the aperture.
    const int radius = phase_space_panel ? L.panel_beam_radius : L.beam_radius;
    view_scale = radius / 1.02 / aperture_radius;
    view_centre_x = phase_space_panel ? L.panel_beam_x : L.beam_x;
    view_centre_y = phase_space_panel ? L.panel_beam_y : L.beam_y;
}

bool has_place(layout_piece piece) {
    const screen_layout& L = current_layout();
    return L.shown[piece] && !L.left_out[piece];
}

text_place collision_centre() {
    const screen_layout& L = current_layout();
    if (!L.compact) return {static_cast<float>(screen_width / 2), static_cast<float>(screen_height / 2)};
    return {static_cast<float>(L.beam_x), static_cast<float>(L.beam_y)};
}
