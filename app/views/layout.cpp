// The one layout rule: the fixed placement on wide screens of 540 pixels and
// more, the compact one elsewhere, and the beam view's size to match. Texts
// are measured in the loaded fonts; wrapping only moves line breaks to spaces,
// it never changes a word.
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/transport.h"
#include "app/views/beam_view.h"
#include "app/views/game_caption.h"
#include "app/views/help_screen.h"
#include "app/views/readouts.h"
#include "support/bitmapfonts/bitmapfonts.h"
#include "support/bitmapfonts/font_registry.h"
#include "support/gfx_opengl/services.h"
#include "support/gfx_opengl/window.h"

namespace {

constexpr float gap = 8;           // between texts of the compact placement
constexpr float help_margin = 4;   // round the compact help page
constexpr float column_gap = 16;   // between the help page's columns

struct box {
    float x0, y0, x1, y1;
};

// The boxes every text of the compact placement covers, for sizing the beam.
constexpr int max_boxes = 96;
struct box_list {
    box items[max_boxes];
    int count = 0;
    void add(float x0, float y0, float x1, float y1) {
        if (count < max_boxes) items[count++] = {x0, y0, x1, y1};
    }
};

float measure_line(const char* text, size_t length) {
    char line[layout_text_size];
    length = std::min(length, sizeof line - 1);
    std::memcpy(line, text, length);
    line[length] = 0;
    return measure_text({line, length + 1});
}

// Lines of a text are one line height and one pixel apart.
float line_step() { return static_cast<float>(current_line_height + 1); }

// Copies text into out with every line longer than max_width broken at its
// last space that keeps it within, or, where its first word alone is too
// wide ("Focussing/Defocussing"), after the word's last slash that does; a
// word with neither stands alone.
void wrap_text(const char* text, float max_width, char* out, size_t out_size) {
    size_t n = 0;
    auto put = [&](const char* s, size_t length) {
        length = std::min(length, out_size - 1 - n);
        std::memcpy(out + n, s, length);
        n += length;
    };
    auto fits = [&](const char* from, const char* to) {
        return measure_line(from, static_cast<size_t>(to - from)) <= max_width;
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

// Adds one box per line of text drawn at (x, y) in the current font.
float add_text_boxes(box_list* boxes, float x, float y, const char* text) {
    const float step = line_step();
    float width = 0;
    for (const char* line = text;; y += step) {
        const char* end = std::strchr(line, '\n');
        size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        float w = measure_line(line, length);
        if (w > 0) boxes->add(x, y, x + w, y + static_cast<float>(current_line_height));
        width = std::max(width, w);
        if (!end) break;
        line = end + 1;
    }
    return width;
}

int count_lines(const char* text) { return 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n')); }

bool fixed_placement_fits(int width, int height) {
    return height >= layout_min_height && width * layout_min_ratio_height >= height * layout_min_ratio_width;
}

float widest(std::initializer_list<const char*> texts) {
    float w = 0;
    for (const char* t : texts) w = std::max(w, measure_line(t, std::strlen(t)));
    return w;
}

// The luminosity and peak lines at their widest, as they are drawn.
float widest_figure_line() {
    char text[readout_text_size];
    float w = 0;
    for (const char* label : {"Luminosity", "Peak"}) {
        format_figure_text(text, label, 9.96e-99);
        convert_greek_names(text, readout_text_size);
        compile_scripts(text, readout_text_size, -1, 0, 256);
        w = std::max(w, measure_text(text));
    }
    return w;
}

// The largest disc inside the screen, its centre above max_centre_y (and in
// column fixed_x unless that is negative), that stays clear of every box.
void clear_disc(const box_list& boxes, int width, int height, float max_centre_y, int fixed_x, int* cx, int* cy,
                int* radius) {
    const int steps = 96;
    double best = -1, best_off = 0;
    for (int j = 0; j <= steps; j++) {
        const double y = max_centre_y * j / steps;
        for (int i = 0; i <= steps; i++) {
            const double x = fixed_x >= 0 ? fixed_x : static_cast<double>(width) * i / steps;
            double r = std::min({x, width - x, y, height - y});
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

// The key list's lines wrapped to the column width and dealt into columns,
// each column broken at a blank line where one is near, never starting with one.
void compact_help(help_layout* h, int width, int height) {
    select_default_font();
    const float step = line_step();
    const float list_top = help_margin + 2 * step;
    float best_height = 1e30f;
    for (int n = 1; n <= help_max_columns; n++) {
        const float column_width = (static_cast<float>(width) - 2 * help_margin - (n - 1) * column_gap) / n;
        char wrapped[layout_text_size * 2];
        wrap_text(help_key_list, column_width, wrapped, sizeof wrapped);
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
        const float page_bottom = list_top + (tallest + 1) * step + static_cast<float>(current_line_height);
        if (page_bottom < best_height) {
            best_height = page_bottom;
            candidate.title = {help_margin, help_margin};
            for (int c = 0; c < candidate.columns; c++)
                candidate.column[c] = {std::floor(help_margin + c * (column_width + column_gap)), list_top};
            candidate.press = {help_margin, list_top + (tallest + 1) * step};
            *h = candidate;
        }
        if (page_bottom <= static_cast<float>(height) - help_margin) break;
    }
}

void fixed_layout(screen_layout* L, int width, int height) {
    select_font("captionfont");
    L->caption = {0, 0};
    L->goal = {0, static_cast<float>(2 * current_line_height)};
    std::snprintf(L->goal_text, layout_text_size, "%s", game_goal_text);
    L->mode_label = {static_cast<float>(width / 2), 0};
    L->bend_label = {static_cast<float>(width / 4), 0};
    L->right_x = static_cast<float>(3 * width / 4);
    L->readout_y = 0;
    L->luminosity_y = 50;
    L->reset = {static_cast<float>(width / 2), 50};
    L->lattice = {static_cast<float>(width / 4), 20};
    L->statistics = {static_cast<float>(0.45 * width), static_cast<float>(3 * height / 4)};
    select_default_font();
    L->hint = {0, static_cast<float>(height - current_line_height)};
    fixed_help(&L->help);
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

void compact_layout(screen_layout* L, int width, int height) {
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    box_list boxes;

    // The right-hand column at its widest.
    select_default_font();
    const int big_height = current_line_height;
    float column_width = widest({"Space-Charge", "Bend Radius: 99.99", "Quadrupole: -99.99", "Sextupole: -99.99",
                                 "Octupole: -900.00", "Solenoid: -1.00"});
    select_font(":scale=2");
    const float figure_step = static_cast<float>(current_line_height);
    column_width = std::max({column_width, widest_figure_line(), widest({"BEAM LOSS: 100.00%", "Reset"})});
    select_font("ncgismall");
    const int small_height = current_line_height;
    const float lattice_width = widest({"Component #499 MMMMMMMMMMMMMMM", "Simulation speed 128.00 m/s",
                                        "Distance around ring 163.36 m", "Superperiod 10 / 10"});
    column_width = std::min(W, std::max(column_width, lattice_width));

    // Caption and goal at the top left. The goal goes beside the column,
    // wrapped to the room left of it, where it fits there above the hint;
    // else across the screen with the column under it. Where neither fits,
    // the goal is tried again without the blank lines between its paragraphs;
    // where it still does not (a phone's small box), it is left out rather
    // than drawn over the readouts, whose figures are the game.
    select_font("captionfont");
    const float caption_width = measure_text("Particle Beam Focussing Game");
    const float caption_height = static_cast<float>(current_line_height);
    const float goal_top = 2 * caption_height;
    const float column_height = 20 + 50 + 6 * figure_step + lattice_rows[3] + static_cast<float>(small_height);
    const float beside = W - column_width - gap;
    // The column's foot may come down beside the hint, not onto it.
    select_default_font();
    const float hint_width = measure_text("Press F1 for help");
    const float column_floor = W - column_width >= hint_width + gap ? H : H - static_cast<float>(big_height);
    select_font("captionfont");
    char tight_goal[layout_text_size];
    drop_blank_lines(game_goal_text, tight_goal, sizeof tight_goal);
    bool placed = false;
    for (const char* goal : {game_goal_text, static_cast<const char*>(tight_goal)}) {
        if (L->page_texts) break;
        if (beside >= caption_width) {
            wrap_text(goal, beside, L->goal_text, layout_text_size);
            const float bottom = goal_top + (count_lines(L->goal_text) - 1) * line_step() + caption_height;
            if (bottom <= H - static_cast<float>(big_height)) {
                placed = true;
                break;
            }
        }
        wrap_text(goal, W, L->goal_text, layout_text_size);
        if (goal_top + count_lines(L->goal_text) * line_step() + gap + column_height <= column_floor) {
            placed = true;
            break;
        }
    }
    if (!placed) L->goal_text[0] = 0;
    float goal_width = 0;
    for (const char* line = L->goal_text;;) {
        const char* end = std::strchr(line, '\n');
        goal_width = std::max(goal_width, measure_line(line, end ? static_cast<size_t>(end - line) : std::strlen(line)));
        if (!end) break;
        line = end + 1;
    }
    // The column at the top right where the caption and goal leave room
    // beside it, else under them.
    const float goal_bottom = placed ? goal_top + count_lines(L->goal_text) * line_step() : caption_height;
    const bool side_by_side = L->page_texts || std::max(caption_width, goal_width) + gap + column_width <= W;
    L->caption = {0, 0};
    L->goal = {0, static_cast<float>(2 * current_line_height)};
    if (!L->page_texts) {
        add_text_boxes(&boxes, 0, 0, "Particle Beam Focussing Game");
        add_text_boxes(&boxes, L->goal.x, L->goal.y, L->goal_text);
    }

    const float top = side_by_side ? 0 : std::floor(goal_bottom + gap);
    L->right_x = std::floor(std::max(0.0f, W - column_width));
    const float x = L->right_x;
    L->mode_label = {x, top};
    L->bend_label = {x, top + 10};
    L->readout_y = top + 20;
    L->luminosity_y = L->readout_y + 50;
    L->reset = {x, L->luminosity_y + 4.5f * figure_step};
    L->lattice = {x, L->reset.y + 1.5f * figure_step};
    boxes.add(x, top, W, L->readout_y + readout_rows[3] + static_cast<float>(big_height));
    boxes.add(x, L->luminosity_y, W, L->reset.y + figure_step);
    boxes.add(x, L->lattice.y, x + lattice_width, L->lattice.y + lattice_rows[3] + static_cast<float>(small_height));

    // The hint in the bottom left corner, whole.
    L->hint = {0, H - static_cast<float>(big_height)};
    boxes.add(0, L->hint.y, hint_width, H);

    clear_disc(boxes, width, height, H, -1, &L->beam_x, &L->beam_y, &L->beam_radius);
    // Where the page shows the texts the pipe may fill the screen's short
    // side, a margin of 2 % of it left on each side.
    const int page_radius = static_cast<int>(0.48 * std::min(W, H));
    if (L->page_texts) L->beam_radius = std::min(L->beam_radius, page_radius);

    // The statistics between the graphs, or where nearest to there they
    // overlap no other text and stay on the screen.
    select_font("ncgismall");
    const float statistics_width = widest({"Max |x| = 1.23457e-05 m (1.23457e-05)"});
    const float statistics_height = 4 * line_step();
    const box s = nearest_free_box(boxes, width, height, std::floor(static_cast<float>(0.45 * width)),
                                   static_cast<float>(3 * height / 4), statistics_width, statistics_height);
    L->statistics = {s.x0, s.y0};
    boxes.add(s.x0, s.y0, s.x0 + statistics_width, s.y0 + statistics_height);
    // With the panel the beam keeps its column and shrinks or moves to clear
    // the statistics too; the graphs' points may cross it, as they do the
    // fixed placement's beam, except where the page shows the texts: there
    // the graphs' quarters are kept clear as well and the beam may move anywhere.
    L->panel_beam_x = L->beam_x;
    if (L->page_texts) {
        boxes.add(0, H / 2, std::floor(W / 3), H);
        boxes.add(std::floor(2 * W / 3), H / 2, W, H);
    }
    clear_disc(boxes, width, height, H, L->page_texts ? -1 : L->beam_x, &L->panel_beam_x, &L->panel_beam_y,
               &L->panel_beam_radius);
    if (L->page_texts) L->panel_beam_radius = std::min(L->panel_beam_radius, page_radius);

    select_default_font();
    compact_help(&L->help, width, height);
}

// The layout of a width x height screen with the loaded fonts.
void make_layout(screen_layout* out, int width, int height) {
    // Measuring selects fonts; the caller's stays selected.
    font_record* const font = current_font;
    const font_params params = current_font_params;
    const int line_height = current_line_height;
    out->width = width;
    out->height = height;
    out->page_texts = page_shows_texts();
    out->compact = out->page_texts || !fixed_placement_fits(width, height);
    if (out->compact)
        compact_layout(out, width, height);
    else
        fixed_layout(out, width, height);
    current_font = font;
    current_font_params = params;
    current_line_height = line_height;
}

}  // namespace

const screen_layout& current_layout() {
    static screen_layout layout;
    if (layout.width != screen_width || layout.height != screen_height) make_layout(&layout, screen_width, screen_height);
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

text_place collision_centre() {
    const screen_layout& L = current_layout();
    if (!L.compact) return {static_cast<float>(screen_width / 2), static_cast<float>(screen_height / 2)};
    return {static_cast<float>(L.beam_x), static_cast<float>(L.beam_y)};
}
