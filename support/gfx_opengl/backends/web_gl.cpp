// The OpenGL 1.x subset the program draws with, for the browser build: the GL
// state and immediate mode live here, in the module, and web_gl.js carries out
// only what WebGL 1 itself must do.
//
// Implements: glBegin/glEnd with every primitive the program uses, glVertex2f/
// 2d, glColor3f/3ub/4ub and glTexCoord2f with OpenGL's current-value rules (a
// colour given once before the vertices colours all of them, and stays
// current after glEnd); the modelview and projection stacks with glOrtho; the
// enables the program switches (blend, 2D texturing; depth test, lighting and
// colour material as plain flags); glPushAttrib/glPopAttrib of that state;
// textures with every level kept, so level queries and glGetTexImage answer
// for any level as a driver does, and a lost WebGL context can be given every
// texture again; the LOD bias as a sampler bias; glReadPixels into RGB or BGR
// rows; glGetIntegerv of the viewport and the texture size limit; glGetString;
// glPointSize (points drawn as squares of that size) and glLineWidth (as wide
// as the browser's WebGL draws lines, which is often 1 at most);
// glGetError, with GL_INVALID_OPERATION for glEnd or a vertex outside a block.
//
// How a frame reaches WebGL: every vertex is written into one growing array
// (gl_vertex, below), and a block is only recorded at glEnd. Consecutive
// blocks of separate primitives (points, lines, triangles, quads) drawn with
// equal state join one draw; a draw goes to WebGL when the state or the mode
// changes, or before anything that needs the picture (a texture change, a
// clear, a read-back, the presentation). Each draw uploads only its own
// vertices into a buffer sized for the frame (orphaned at the frame's first
// draw) and sends only the state that differs from what WebGL already has.
// Quads and quad strips are drawn through a fixed index buffer.
//
// There is no depth buffer: every vertex has z = 0 and the matrices the
// program makes keep depth the same for all of them, so with GL_LEQUAL (the
// program's) or GL_ALWAYS no fragment can fail the test. Other depth functions
// are refused with GL_INVALID_ENUM rather than honoured wrongly.
//
// The frame is drawn straight onto the canvas. A browser shows the canvas as
// the last task left it whenever the page gives the thread back, and the
// program clears right after each presentation; so a clear is kept pending
// until the next draw, read-back or presentation, and a page that waits after
// presenting (the help page) goes on showing its last frame.
//
// Does not implement: lighting, texture environments other than modulate,
// display lists, vertex arrays, or anything else the program never calls; an
// unknown enable, mode or query records GL_INVALID_ENUM, as a GL 1.x driver
// would.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emscripten.h>

#include "support/gfx_opengl/gl.h"
#include "support/gfx_opengl/texture.h"

// One vertex as WebGL reads it. web_gl.js takes the stride and the offsets
// from here (hgl_create), so this is the layout's one definition. The colour
// stays in floats, as a driver keeps it: in bytes, a colour such as the
// pipe's 0.15 grey would shade its gradient one level darker.
struct gl_vertex {
    float x, y;
    float rgba[4];
    float s, t;
};

extern "C" {
// web_gl.js
int hgl_create(int stride, int colour_offset, int uv_offset, int quads_per_draw, int changed_blend, int changed_blend_func,
               int changed_texture, int changed_matrix, int draw_quads, int draw_quad_strip);
void hgl_draw(const gl_vertex* vertices, int mode, int first, int count, int indexed, int index_count, int changed,
              int blend, int src, int dst, int texture, float bias, const float* matrix);
void hgl_clear(float r, float g, float b, float a);
void hgl_viewport(int x, int y, int width, int height);
void hgl_point_and_line_size(float point, float line);
void hgl_present();
void hgl_texture(int id);
void hgl_texture_image(int id, int level, int format, int width, int height, const uint8_t* pixels, int bytes);
void hgl_texture_parameter(int id, int pname, int value);
void hgl_read_pixels(int x, int y, int width, int height, uint8_t* rgba);
int hgl_max_texture_size();
void hgl_version(char* buffer, int size);
}

namespace {

// The draw's state bits that hgl_draw is told have changed, and its kinds of
// draw; web_gl.js is given them by hgl_create.
enum : int { changed_blend = 1, changed_blend_func = 2, changed_texture = 4, changed_matrix = 8 };
enum : int { draw_arrays = 0, draw_quads = 1, draw_quad_strip = 2 };
// What the fixed index buffer holds: the most quads one draw reaches with
// 16-bit indices.
constexpr int quads_per_draw = 16384;

struct matrix {
    float m[16];
};

struct texture_level {
    int width = 0, height = 0, internal = 0, format = 0;
    std::vector<uint8_t> pixels;
};

struct texture_record {
    std::vector<texture_level> levels;
    std::vector<int> parameters;  // pname, value pairs in the order given
    float bias = 0.0f;
};

// What a draw is drawn with; blocks with equal state join one draw.
struct draw_state {
    int mode;
    bool blend;
    int src, dst;
    int texture;  // 0 when texturing is off
    matrix combined;
};

struct enables {
    bool blend = false, texture = false, depth = false, lighting = false, colour_material = false;
};

struct saved_attributes {
    int matrix_mode;
    enables enabled;
    int src, dst;
    int bound;
};

struct gl_layer {
    int error = 0;
    int matrix_mode = GL_MODELVIEW;
    std::vector<matrix> modelview, projection;
    bool combined_stale = true;
    matrix combined{};
    float colour[4] = {1, 1, 1, 1};
    float s = 0.0f, t = 0.0f;
    int mode = -1;     // the open block's primitive, -1 outside glBegin
    size_t block = 0;  // first vertex of the open block
    std::vector<gl_vertex> vertices;  // its size is the room; `count` are written
    size_t count = 0;
    size_t drawn = 0;  // vertices before this one have gone to WebGL
    bool pending = false;
    draw_state batch{};
    enables enabled;
    int src = GL_ONE, dst = GL_ZERO;
    int viewport[4] = {0, 0, 0, 0};
    float point_size = 1.0f, line_width = 1.0f;
    float clear_colour[4] = {0, 0, 0, 0};
    bool clear_pending = false;
    std::vector<texture_record> textures{1};  // name 0 is no texture
    int bound = 0;
    std::vector<saved_attributes> attributes;
    // What WebGL has now; `known` false after creation or a restored context.
    bool known = false;
    draw_state sent{};
    float sent_bias = 0.0f;
    int sent_viewport[4] = {0, 0, 0, 0};
    float sent_point_size = 0.0f, sent_line_width = 0.0f;
    char version[96] = "1.1";
    int max_texture_size = 0;
};

gl_layer gl;

void fail(int code) {
    if (!gl.error) gl.error = code;
}

matrix identity() {
    matrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

// a * b, column-major, summed in double and kept in single precision.
matrix multiply(const matrix& a, const matrix& b) {
    matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += static_cast<double>(a.m[k * 4 + row]) * b.m[c * 4 + k];
            r.m[c * 4 + row] = static_cast<float>(sum);
        }
    return r;
}

std::vector<matrix>* stack() {
    return gl.matrix_mode == GL_PROJECTION ? &gl.projection : &gl.modelview;
}

const matrix& combined() {
    if (gl.combined_stale) {
        gl.combined = multiply(gl.projection.back(), gl.modelview.back());
        gl.combined_stale = false;
    }
    return gl.combined;
}

texture_record* texture(int name) {
    const auto index = static_cast<size_t>(name);
    return name > 0 && index < gl.textures.size() ? &gl.textures[index] : nullptr;
}

bool same(const draw_state& a, const draw_state& b) {
    return a.mode == b.mode && a.blend == b.blend && a.src == b.src && a.dst == b.dst && a.texture == b.texture &&
           std::memcmp(a.combined.m, b.combined.m, sizeof a.combined.m) == 0;
}

// Separate primitives can follow each other in one draw; strips, loops and
// fans cannot.
bool joins(int mode) {
    return mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES || mode == GL_QUADS;
}

void sync_frame() {
    if (!gl.known || std::memcmp(gl.sent_viewport, gl.viewport, sizeof gl.viewport) != 0) {
        hgl_viewport(gl.viewport[0], gl.viewport[1], gl.viewport[2], gl.viewport[3]);
        std::memcpy(gl.sent_viewport, gl.viewport, sizeof gl.viewport);
    }
    if (!gl.known || gl.sent_point_size != gl.point_size || gl.sent_line_width != gl.line_width) {
        hgl_point_and_line_size(gl.point_size, gl.line_width);
        gl.sent_point_size = gl.point_size;
        gl.sent_line_width = gl.line_width;
    }
    if (gl.clear_pending) {
        hgl_clear(gl.clear_colour[0], gl.clear_colour[1], gl.clear_colour[2], gl.clear_colour[3]);
        gl.clear_pending = false;
    }
}

// The pending draw goes to WebGL, in pieces only where one would pass the
// 16-bit index buffer's reach. Its vertices run up to the open block, if any.
void flush() {
    if (!gl.pending) return;
    const size_t end = gl.mode >= 0 ? gl.block : gl.count;
    gl.pending = false;
    sync_frame();
    const draw_state& b = gl.batch;
    const texture_record* tex = texture(b.texture);
    const float bias = tex ? tex->bias : 0.0f;
    int changed = 0;
    if (!gl.known || gl.sent.blend != b.blend) changed |= changed_blend;
    if (!gl.known || gl.sent.src != b.src || gl.sent.dst != b.dst) changed |= changed_blend_func;
    if (!gl.known || gl.sent.texture != b.texture || gl.sent_bias != bias) changed |= changed_texture;
    if (!gl.known || std::memcmp(gl.sent.combined.m, b.combined.m, sizeof b.combined.m) != 0) changed |= changed_matrix;
    gl.sent = b;
    gl.sent_bias = bias;
    gl.known = true;

    int mode = b.mode, indexed = draw_arrays, advance = 0;
    if (mode == GL_QUADS) {
        indexed = draw_quads, advance = 4;
    } else if (mode == GL_QUAD_STRIP) {
        indexed = draw_quad_strip, advance = 2;
    } else if (mode == GL_POLYGON) {
        mode = GL_TRIANGLE_FAN;  // convex, so a fan
    }
    const gl_vertex* data = gl.vertices.data();
    const int first = static_cast<int>(gl.drawn), count = static_cast<int>(end - gl.drawn);
    gl.drawn = end;
    if (!indexed) {
        hgl_draw(data, mode, first, count, draw_arrays, 0, changed, b.blend, b.src, b.dst, b.texture, bias, b.combined.m);
        return;
    }
    const int quads = indexed == draw_quads ? count / 4 : count / 2 - 1;
    for (int done = 0; done < quads; done += quads_per_draw) {
        const int n = quads - done < quads_per_draw ? quads - done : quads_per_draw;
        const int vertices = indexed == draw_quads ? 4 * n : 2 * n + 2;
        hgl_draw(data, GL_TRIANGLES, first + done * advance, vertices, indexed, 6 * n, changed, b.blend, b.src, b.dst,
                 b.texture, bias, b.combined.m);
        changed = 0;
    }
}

void vertex(float x, float y) {
    if (gl.mode < 0) return fail(GL_INVALID_OPERATION);
    if (gl.count == gl.vertices.size()) gl.vertices.resize(gl.count ? 2 * gl.count : 65536);
    gl_vertex& v = gl.vertices[gl.count++];
    v.x = x;
    v.y = y;
    std::memcpy(v.rgba, gl.colour, sizeof v.rgba);
    v.s = gl.s;
    v.t = gl.t;
}

float clamped(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

float unit(GLubyte v) { return static_cast<float>(v / 255.0); }

// The vertices a primitive needs: a trailing incomplete one is dropped, as GL
// draws only whole primitives.
size_t whole(int mode, size_t n) {
    switch (mode) {
    case GL_POINTS: return n;
    case GL_LINES: return n - n % 2;
    case GL_LINE_STRIP:
    case GL_LINE_LOOP: return n < 2 ? 0 : n;
    case GL_TRIANGLES: return n - n % 3;
    case GL_QUADS: return n - n % 4;
    case GL_QUAD_STRIP: return n < 4 ? 0 : n - n % 2;
    default: return n < 3 ? 0 : n;  // strips, fans, polygons
    }
}

int components_of(int format) {
    switch (format) {
    case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    default: return 0;
    }
}

void upload_level(int name, int level, const texture_level& l) {
    hgl_texture_image(name, level, l.format, l.width, l.height, l.pixels.empty() ? nullptr : l.pixels.data(),
                      static_cast<int>(l.pixels.size()));
}

}  // namespace

extern "C" {

// Made once, at the window's opening: 1 when WebGL is ready.
int halvex_webgl_create() {
    if (!hgl_create(sizeof(gl_vertex), offsetof(gl_vertex, rgba), offsetof(gl_vertex, s), quads_per_draw, changed_blend,
                    changed_blend_func, changed_texture, changed_matrix, draw_quads, draw_quad_strip))
        return 0;
    gl.modelview.assign(1, identity());
    gl.projection.assign(1, identity());
    gl.combined_stale = true;
    gl.max_texture_size = hgl_max_texture_size();
    hgl_version(gl.version, sizeof gl.version);
    gl.known = false;
    return 1;
}

// The frame is done: what is pending is drawn, and the vertex array starts
// again for the next frame.
void halvex_webgl_present() {
    flush();
    sync_frame();
    hgl_present();
    gl.count = 0;
    gl.drawn = 0;
}

// Called by web_gl.js once a lost context is back with its program and
// buffers: every texture is made again, and all state is sent afresh.
EMSCRIPTEN_KEEPALIVE void halvex_webgl_restored() {
    for (size_t name = 1; name < gl.textures.size(); ++name) {
        const texture_record& t = gl.textures[name];
        const int id = static_cast<int>(name);
        hgl_texture(id);
        for (size_t i = 0; i + 1 < t.parameters.size(); i += 2) hgl_texture_parameter(id, t.parameters[i], t.parameters[i + 1]);
        for (size_t level = 0; level < t.levels.size(); ++level)
            if (t.levels[level].width > 0) upload_level(id, static_cast<int>(level), t.levels[level]);
    }
    gl.known = false;
}

void glBegin(GLenum mode) {
    if (gl.mode >= 0) return fail(GL_INVALID_OPERATION);
    if (mode > GL_POLYGON) return fail(GL_INVALID_ENUM);
    gl.mode = static_cast<int>(mode);
    gl.block = gl.count;
}

void glEnd() {
    if (gl.mode < 0) return fail(GL_INVALID_OPERATION);
    const int mode = gl.mode;
    gl.mode = -1;
    gl.count = gl.block + whole(mode, gl.count - gl.block);
    if (gl.count == gl.block) return;
    draw_state state{mode, gl.enabled.blend, gl.src, gl.dst, gl.enabled.texture ? gl.bound : 0, combined()};
    if (gl.pending && joins(mode) && same(state, gl.batch)) return;  // joins the pending draw
    gl.mode = mode;  // the pending draw ends where this block begins
    flush();
    gl.mode = -1;
    gl.batch = state;
    gl.pending = true;
}

void glVertex2f(GLfloat x, GLfloat y) { vertex(x, y); }
void glVertex2d(GLdouble x, GLdouble y) { vertex(static_cast<float>(x), static_cast<float>(y)); }

void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    gl.colour[0] = clamped(r);
    gl.colour[1] = clamped(g);
    gl.colour[2] = clamped(b);
    gl.colour[3] = 1.0f;
}
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { glColor4ub(r, g, b, 255); }
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    gl.colour[0] = unit(r);
    gl.colour[1] = unit(g);
    gl.colour[2] = unit(b);
    gl.colour[3] = unit(a);
}
void glTexCoord2f(GLfloat s, GLfloat t) {
    gl.s = s;
    gl.t = t;
}

void glMatrixMode(GLenum mode) {
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION) return fail(GL_INVALID_ENUM);
    gl.matrix_mode = static_cast<int>(mode);
}
void glLoadIdentity() {
    stack()->back() = identity();
    gl.combined_stale = true;
}
void glPushMatrix() {
    std::vector<matrix>* s = stack();
    s->push_back(s->back());
}
void glPopMatrix() {
    std::vector<matrix>* s = stack();
    if (s->size() < 2) return fail(GL_STACK_UNDERFLOW);
    s->pop_back();
    gl.combined_stale = true;
}
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    matrix m = identity();
    m.m[0] = static_cast<float>(2 / (r - l));
    m.m[5] = static_cast<float>(2 / (t - b));
    m.m[10] = static_cast<float>(-2 / (f - n));
    m.m[12] = static_cast<float>(-(r + l) / (r - l));
    m.m[13] = static_cast<float>(-(t + b) / (t - b));
    m.m[14] = static_cast<float>(-(f + n) / (f - n));
    stack()->back() = multiply(stack()->back(), m);
    gl.combined_stale = true;
}
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    flush();
    gl.viewport[0] = x;
    gl.viewport[1] = y;
    gl.viewport[2] = width;
    gl.viewport[3] = height;
}

// A size of 0 or less is GL_INVALID_VALUE, as in OpenGL.
void glPointSize(GLfloat size) {
    if (!(size > 0)) return fail(GL_INVALID_VALUE);
    flush();
    gl.point_size = size;
}
void glLineWidth(GLfloat width) {
    if (!(width > 0)) return fail(GL_INVALID_VALUE);
    flush();
    gl.line_width = width;
}

static bool* capability(GLenum cap) {
    switch (cap) {
    case GL_BLEND: return &gl.enabled.blend;
    case GL_TEXTURE_2D: return &gl.enabled.texture;
    case GL_DEPTH_TEST: return &gl.enabled.depth;
    case GL_LIGHTING: return &gl.enabled.lighting;
    case GL_COLOR_MATERIAL: return &gl.enabled.colour_material;
    default: fail(GL_INVALID_ENUM); return nullptr;
    }
}
void glEnable(GLenum cap) {
    if (bool* flag = capability(cap)) *flag = true;
}
void glDisable(GLenum cap) {
    if (bool* flag = capability(cap)) *flag = false;
}
GLboolean glIsEnabled(GLenum cap) {
    bool* flag = capability(cap);
    return flag && *flag ? GL_TRUE : GL_FALSE;
}
void glBlendFunc(GLenum src, GLenum dst) {
    gl.src = static_cast<int>(src);
    gl.dst = static_cast<int>(dst);
}
void glDepthFunc(GLenum func) {
    if (func != GL_LEQUAL && func != GL_ALWAYS) fail(GL_INVALID_ENUM);
}
void glDepthMask(GLboolean) {}
void glShadeModel(GLenum) {}  // smooth is all there is: colours are interpolated
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gl.clear_colour[0] = r;
    gl.clear_colour[1] = g;
    gl.clear_colour[2] = b;
    gl.clear_colour[3] = a;
}
void glClearDepth(GLdouble) {}
void glClear(GLbitfield mask) {
    if (!(mask & GL_COLOR_BUFFER_BIT)) return;
    flush();
    gl.clear_pending = true;
}
// The browser hands the frame to the compositor when the task ends; nothing to wait for.
void glFinish() {}

// GL_TRANSFORM_BIT, GL_ENABLE_BIT, GL_COLOR_BUFFER_BIT and GL_TEXTURE_BIT as the
// program uses them: the matrix mode, the enables, the blend function and the
// bound texture; everything is saved and restored whatever the mask.
void glPushAttrib(GLbitfield) { gl.attributes.push_back({gl.matrix_mode, gl.enabled, gl.src, gl.dst, gl.bound}); }
void glPopAttrib() {
    if (gl.attributes.empty()) return fail(GL_STACK_UNDERFLOW);
    const saved_attributes& saved = gl.attributes.back();
    gl.matrix_mode = saved.matrix_mode;
    gl.enabled = saved.enabled;
    gl.src = saved.src;
    gl.dst = saved.dst;
    gl.bound = saved.bound;
    gl.attributes.pop_back();
}

void glGenTextures(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = static_cast<GLuint>(gl.textures.size());
        gl.textures.emplace_back();
        hgl_texture(static_cast<int>(names[i]));
    }
}
void glBindTexture(GLenum, GLuint name) { gl.bound = static_cast<int>(name); }
void glTexParameteri(GLenum, GLenum pname, GLint value) {
    texture_record* t = texture(gl.bound);
    if (!t) return fail(GL_INVALID_OPERATION);
    flush();
    if (pname == GL_TEXTURE_LOD_BIAS) {  // WebGL 1 has it only as the sampler's bias
        t->bias = static_cast<float>(value);
        return;
    }
    // One value a parameter: set again, it replaces the one kept for a
    // restored context (the text calls set their filters at every draw).
    bool kept = false;
    for (size_t i = 0; i + 1 < t->parameters.size(); i += 2)
        if (t->parameters[i] == static_cast<int>(pname)) {
            t->parameters[i + 1] = value;
            kept = true;
        }
    if (!kept) {
        t->parameters.push_back(static_cast<int>(pname));
        t->parameters.push_back(value);
    }
    hgl_texture_parameter(gl.bound, static_cast<int>(pname), value);
}
void glTexParameterf(GLenum target, GLenum pname, GLfloat value) {
    if (pname == GL_TEXTURE_LOD_BIAS) {
        texture_record* t = texture(gl.bound);
        if (!t) return fail(GL_INVALID_OPERATION);
        flush();
        t->bias = value;
        return;
    }
    glTexParameteri(target, pname, static_cast<GLint>(value));
}
void glTexImage2D(GLenum, GLint level, GLint internal, GLsizei width, GLsizei height, GLint, GLenum format, GLenum type,
                  const void* pixels) {
    texture_record* t = texture(gl.bound);
    const int components = components_of(static_cast<int>(format));
    if (!t || components == 0 || type != GL_UNSIGNED_BYTE || level < 0 || width < 0 || height < 0)
        return fail(t ? GL_INVALID_ENUM : GL_INVALID_OPERATION);
    flush();
    if (t->levels.size() <= static_cast<size_t>(level)) t->levels.resize(static_cast<size_t>(level) + 1);
    texture_level& l = t->levels[static_cast<size_t>(level)];
    l.width = width;
    l.height = height;
    l.internal = internal;
    l.format = static_cast<int>(format);
    const size_t stride = static_cast<size_t>(texture_stride(width, components));
    const size_t bytes = height > 0 ? stride * static_cast<size_t>(height - 1) + static_cast<size_t>(width * components) : 0;
    const auto* from = static_cast<const uint8_t*>(pixels);
    if (from)
        l.pixels.assign(from, from + bytes);
    else
        l.pixels.assign(bytes, 0);
    upload_level(gl.bound, level, l);
}
void glGetTexLevelParameteriv(GLenum, GLint level, GLenum pname, GLint* value) {
    const texture_record* t = texture(gl.bound);
    const texture_level* l =
        t && level >= 0 && static_cast<size_t>(level) < t->levels.size() ? &t->levels[static_cast<size_t>(level)] : nullptr;
    switch (pname) {
    case GL_TEXTURE_WIDTH: *value = l ? l->width : 0; break;
    case GL_TEXTURE_HEIGHT: *value = l ? l->height : 0; break;
    case GL_TEXTURE_INTERNAL_FORMAT: *value = l ? l->internal : 0; break;
    default: fail(GL_INVALID_ENUM); *value = 0; break;
    }
}
// Any level, in the format it was given in (the only conversion asked for).
void glGetTexImage(GLenum, GLint level, GLenum format, GLenum type, void* pixels) {
    const texture_record* t = texture(gl.bound);
    if (!t || level < 0 || static_cast<size_t>(level) >= t->levels.size() || type != GL_UNSIGNED_BYTE)
        return fail(GL_INVALID_OPERATION);
    const texture_level& l = t->levels[static_cast<size_t>(level)];
    if (l.format != static_cast<int>(format)) return fail(GL_INVALID_OPERATION);
    std::memcpy(pixels, l.pixels.data(), l.pixels.size());
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    if ((format != GL_RGB && format != GL_BGR && format != GL_RGBA) || type != GL_UNSIGNED_BYTE)
        return fail(GL_INVALID_ENUM);
    flush();
    sync_frame();
    if (width <= 0 || height <= 0) return;
    // Read as WebGL reads (RGBA), then repacked here into rows of the asked
    // components, each padded to the pack alignment of 4 as GL 1.x does.
    static std::vector<uint8_t> rgba;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    hgl_read_pixels(x, y, width, height, rgba.data());
    const int components = format == GL_RGBA ? 4 : 3;
    const size_t stride = static_cast<size_t>(texture_stride(width, components));
    const int red = format == GL_BGR ? 2 : 0, blue = 2 - red;
    const uint8_t* in = rgba.data();
    for (int row = 0; row < height; ++row) {
        uint8_t* out = static_cast<uint8_t*>(pixels) + static_cast<size_t>(row) * stride;
        for (int i = 0; i < width; ++i, in += 4, out += components) {
            out[red] = in[0];
            out[1] = in[1];
            out[blue] = in[2];
            if (components == 4) out[3] = in[3];
        }
    }
}

void glGetIntegerv(GLenum pname, GLint* params) {
    if (pname == GL_VIEWPORT) {
        for (int i = 0; i < 4; ++i) params[i] = gl.viewport[i];
    } else if (pname == GL_MAX_TEXTURE_SIZE) {
        params[0] = gl.max_texture_size;
    } else {
        fail(GL_INVALID_ENUM);
    }
}
const GLubyte* glGetString(GLenum name) {
    switch (name) {
    case GL_VENDOR: return reinterpret_cast<const GLubyte*>("Halvex");
    case GL_RENDERER: return reinterpret_cast<const GLubyte*>("WebGL 1");
    case GL_VERSION: return reinterpret_cast<const GLubyte*>(gl.version);
    // No GL_SGIS_generate_mipmap: the program builds its mipmap chains itself.
    case GL_EXTENSIONS: return reinterpret_cast<const GLubyte*>("");
    default: fail(GL_INVALID_ENUM); return nullptr;
    }
}
GLenum glGetError() {
    const int e = gl.error;
    gl.error = 0;
    return static_cast<GLenum>(e);
}

}  // extern "C"
