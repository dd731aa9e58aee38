// Rich-text drawing and measuring: the GL state for text, the element walk
// (glyph bytes, 3-byte glyph references, 6-byte text commands, new lines) and
// the script sizes it selects as it goes. Element bytes may be zero, so rich
// text is walked element by element, never with string functions.
#include <cmath>
#include <cstring>

#include "bitmapfonts.h"
#include "font_registry.h"
#include "rich_text.h"
#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/window.h"
#include "support/gfx_opengl/texture.h"

// Decodes rich text and either draws it as textured quads or adds up its width. draw_text must run
// between begin_text and end_text, which open and close one batch of quads; draw_text_at wraps a
// single text that way. Drawing and measuring both step with next_element and move the pen by
// glyph_advance. Script commands switch current_font and current_line_height through
// select_font_params, and draw_text selects its starting font again at the end.
static const char null_text[] = "NULL?";

rich_element next_element(const uint8_t* p, const uint8_t* end) {
    const rich_element text_end = {rich_kind::end, 0, 0, 0};
    if (p >= end || p[0] == 0) return text_end;
    const size_t length = p[0] == glyph_reference_byte ? 3 : p[0] == text_command_byte ? 6 : 1;
    if (length >= static_cast<size_t>(end - p)) return text_end;
    switch (p[0]) {
    case glyph_reference_byte: {
        uint32_t glyph = p[1] * 256u + p[2];
        return {glyph == '\n' ? rich_kind::new_line : rich_kind::glyph, 3, glyph, 0};
    }
    case text_command_byte: {
        uint32_t payload = static_cast<uint32_t>(p[2]) | (static_cast<uint32_t>(p[3]) << 8) |
                           (static_cast<uint32_t>(p[4]) << 16) | (static_cast<uint32_t>(p[5]) << 24);
        return {rich_kind::command, 6, p[1], payload};
    }
    case '\n': return {rich_kind::new_line, 1, '\n', 0};
    default: return {rich_kind::glyph, 1, p[0], 0};
    }
}

void begin_text() {
    ensure_current_font("");
    glPushAttrib(GL_TRANSFORM_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The viewport in logical pixels: with the whole drawable as the viewport
    // one unit is one logical pixel, y downward from the top edge.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double k = screen_scale, vx = viewport[0] / k, vy = viewport[1] / k;
    glOrtho(vx, vx + viewport[2] / k, screen_height - vy, screen_height - (vy + viewport[3] / k), screen_height / 2,
            -(screen_height / 2));
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Text adds light: black texels leave what is behind them untouched.
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, current_font->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The scale may have changed since the font was made (another monitor's
    // DPI), and the same texture serves the font at every size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    glyph_magnification_filter(current_font->params.width_factor == current_font->params.height_factor
                                                   ? current_font->params.height_factor
                                                   : 1));
    glBegin(GL_QUADS);
}

// glEnd comes first because matrix and state calls are errors inside a batch.
void end_text() {
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    // The depth mask is not among the attribute groups pushed by begin_text, so glPopAttrib leaves
    // it on, as set here. The depth test is among them and returns to its earlier state.
    glDepthMask(GL_TRUE);
    glPopAttrib();
}

// A script's size from its font's and the markup's factor: where that comes to
// a texel or more it is taken down to a whole number, so a raised figure is
// drawn in whole blocks as sharp as the text it rides on.
static float script_factor(float font_factor, float markup_factor) {
    const float f = font_factor * markup_factor;
    return f >= 1 ? std::floor(f) : f;
}

static void set_text_colour(uint32_t colour) {
    glColor4ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour), 255);
}

// Boldness widens the glyph but not the spacing: width 8 at scale 1.5, bold factor 1.05 and line
// height 20 gives 12.6 + 2 + 0.5, cut to 15.
int glyph_advance(uint32_t glyph_width, float width_scale, double bold_factor, int line_height) {
    const float width = static_cast<float>(glyph_width) * width_scale;
    const float spacing = static_cast<float>(line_height) * 0.1f;
    return static_cast<int>(width * bold_factor + spacing + 0.5);
}

// The bytes of a text and the end of its buffer; a null text is "NULL?".
static const uint8_t* text_bytes(rich_text text, const uint8_t** end) {
    if (!text.bytes) text = rich_text(null_text);
    const auto* p = reinterpret_cast<const uint8_t*>(text.bytes);
    *end = p + text.size;
    return p;
}

float draw_text(float x, float y, rich_text text, int colour) {
    ensure_current_font("");
    const uint8_t* end = nullptr;
    const uint8_t* p = text_bytes(text, &end);
    if (next_element(p, end).kind == rich_kind::end) return y;
    const font_params start = current_font->params;
    const font_record* base = start.base;
    set_text_colour(static_cast<uint32_t>(colour));
    const float inv_w = 1.0f / static_cast<float>(current_font->texture_width);
    const float inv_h = 1.0f / static_cast<float>(current_font->texture_height);
    const float cell_v = static_cast<float>(base->line_height) * inv_h;

    float px = x, ws = start.width_factor, hs = start.height_factor;
    const double bold = 1.0 + start.boldness;
    int offset = 0;
    for (rich_element e = next_element(p, end); e.kind != rich_kind::end; p += e.length, e = next_element(p, end)) {
        switch (e.kind) {
        case rich_kind::new_line:
            px = x;
            y += static_cast<float>(static_cast<int>(static_cast<float>(current_font->line_height) * hs + 0.5) + 1);
            break;
        case rich_kind::glyph: {
            if (e.value >= glyph_slots) break;  // outside the glyph tables: nothing to draw or advance
            const uint32_t n = e.value;
            const uint32_t gw = base->glyph_width[n];
            const float dx = px;
            px += static_cast<float>(glyph_advance(gw, ws, bold, current_line_height));
            if (n == ' ') break;
            const float right = dx + static_cast<float>(gw) * ws;
            const float bottom = y + static_cast<float>(base->line_height) * hs;
            const float tx0 = static_cast<float>(current_font->glyph_x[n]) * inv_w;
            const float tx1 = tx0 + static_cast<float>(current_font->glyph_width[n]) * inv_w;
            const float ty0 = static_cast<float>(current_font->glyph_y[n]) * inv_h;
            const float ty1 = ty0 + cell_v;
            glTexCoord2f(tx0, ty0);
            glVertex2f(dx, y);
            glTexCoord2f(tx1, ty0);
            glVertex2f(right, y);
            glTexCoord2f(tx1, ty1);
            glVertex2f(right, bottom);
            glTexCoord2f(tx0, ty1);
            glVertex2f(dx, bottom);
            break;
        }
        case rich_kind::command:
            if (e.value == command_colour) {
                set_text_colour(e.payload);
            } else if (e.value == command_pen_x) {
                px = static_cast<float>(static_cast<int32_t>(e.payload));
            } else if (e.value == command_script) {
                const float f = static_cast<float>(e.payload & 0xFFFF) / 256.0f;
                const auto shift = static_cast<int16_t>(e.payload >> 16);
                ws = script_factor(start.width_factor, f);
                hs = script_factor(start.height_factor, f);
                y += static_cast<float>(offset);
                const float raised = static_cast<float>(base->line_height) * start.height_factor * shift + 128.0f;
                offset = static_cast<int>(raised) / 256;
                y -= static_cast<float>(offset);
                glEnd();
                font_params script = start;
                script.width_factor = ws;
                script.height_factor = hs;
                select_font_params(script);
                glBegin(GL_QUADS);
            }
            break;
        case rich_kind::end: break;
        }
    }
    select_font_params(start);
    return y;
}

float draw_text_at(float x, float y, rich_text text, int colour) {
    begin_text();
    float last_y = draw_text(x, y, text, colour);
    end_text();
    return last_y;
}

static float measure_in(const font_record* font, int line_height, rich_text text) {
    const uint8_t* end = nullptr;
    const uint8_t* p = text_bytes(text, &end);
    const font_record* base = font->params.base;
    const float width_factor = font->params.width_factor;
    const double bold = 1.0 + font->params.boldness;
    float ws = width_factor, w = 0.0f;
    for (rich_element e = next_element(p, end); e.kind != rich_kind::end; p += e.length, e = next_element(p, end)) {
        if (e.kind == rich_kind::glyph && e.value < glyph_slots) {
            w += static_cast<float>(glyph_advance(base->glyph_width[e.value], ws, bold, line_height));
        } else if (e.kind == rich_kind::command && e.value == command_pen_x) {
            w = static_cast<float>(static_cast<int32_t>(e.payload));
        } else if (e.kind == rich_kind::command && e.value == command_script) {
            ws = script_factor(width_factor, static_cast<float>(e.payload & 0xFFFF) / 256.0f);
        }
    }
    return w;
}

float measure_text(rich_text text) {
    ensure_current_font("");
    return measure_in(current_font, current_line_height, text);
}

float measure_text(const text_font& font, rich_text text) { return measure_in(font.record, font.line_height, text); }
