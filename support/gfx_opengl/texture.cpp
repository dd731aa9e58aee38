// Texture upload convention and mipmap chains: the row stride and pixel format
// every upload uses, the one-time choice between driver mipmap generation and
// the software chain, and that chain built in place from a read-back copy of
// level 0.
#include "texture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "services.h"
#include "gl.h"
#include "scale.h"

int mipmap_support = -1;

using generate_mipmap_proc = void(APIENTRY*)(GLenum);
static generate_mipmap_proc driver_generate_mipmap = nullptr;

unsigned texture_pixel_format(int components) {
    switch (components) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

bool has_gl_extension(const char* extensions, const char* name) {
    const size_t n = std::strlen(name);
    if (!extensions || n == 0) return false;
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool starts = p == extensions || p[-1] == ' ';
        if (starts && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

const char* promised_mipmap_entry(const char* version, const char* extensions) {
    if (!has_gl_extension(extensions, "GL_SGIS_generate_mipmap")) return nullptr;
    // "4.5 (Compatibility Profile) Mesa ...", "OpenGL ES 3.0 ...": the first
    // number is the major version.
    int major = 0;
    if (version) {
        const char* p = version;
        while (*p && (*p < '0' || *p > '9')) ++p;
        major = std::atoi(p);
    }
    if (major >= 3 || has_gl_extension(extensions, "GL_ARB_framebuffer_object")) return "glGenerateMipmap";
    if (has_gl_extension(extensions, "GL_EXT_framebuffer_object")) return "glGenerateMipmapEXT";
    return nullptr;
}

int glyph_magnification_filter(float magnification) {
    const bool whole = magnification >= 2 && magnification == std::floor(magnification);
    return screen_scale > 1 || whole ? GL_NEAREST : GL_LINEAR;
}

void generate_mipmaps(unsigned target) {
    if (mipmap_support < 0) {
        // An entry-point lookup may answer for names the driver lacks (SDL's
        // does), so only a function the context promises is looked up.
        const char* name = promised_mipmap_entry(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                                 reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
        if (name) driver_generate_mipmap = reinterpret_cast<generate_mipmap_proc>(gl_proc_address(name));
        mipmap_support = driver_generate_mipmap ? 1 : 0;
    }
    if (mipmap_support == 1 && driver_generate_mipmap) {
        driver_generate_mipmap(target);
        return;
    }
    mipmaps_from_level0();
}

void mipmaps_from_level0() {
    GLint width = 0, height = 0, internal_format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal_format);
    int components = 3;
    switch (internal_format) {
    case GL_LUMINANCE: components = 1; break;
    case GL_LUMINANCE_ALPHA: components = 2; break;
    case GL_RGB: components = 3; break;
    case GL_RGBA: components = 4; break;
    case 1: case 2: case 3: case 4: components = internal_format; break;
    default: components = 3; break;  // sized formats are rebuilt as plain RGB
    }
    if (width <= 0 || height <= 0) return;
    size_t bytes = static_cast<size_t>(texture_stride(width, components)) * static_cast<size_t>(height);
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels) return;
    glGetTexImage(GL_TEXTURE_2D, 0, texture_pixel_format(components), GL_UNSIGNED_BYTE, pixels);
    build_mipmap_chain(GL_TEXTURE_2D, components, width, height, pixels);
    std::free(pixels);
}

mip_step halve_level(int components, int width, int height, uint8_t* pixels) {
    mip_step next{width / 2, height / 2, false};
    bool more_w = next.width > 1, more_h = next.height > 1;
    if (next.width == 0) next.width = 1;
    if (next.height == 0) next.height = 1;
    next.more = more_w || more_h;
    const int source_stride = texture_stride(width, components);
    const int dest_stride = texture_stride(next.width, components);
    // Destination row y never starts past source row 2y, and within a row the
    // destination pixel never passes the source pixels it is made from, so the
    // filter can overwrite the buffer it reads.
    for (int y = 0; y < next.height; ++y) {
        const uint8_t* row0 = pixels + static_cast<size_t>(2 * y) * static_cast<size_t>(source_stride);
        const int y1 = 2 * y + 1 < height ? 2 * y + 1 : height - 1;
        const uint8_t* row1 = pixels + static_cast<size_t>(y1) * static_cast<size_t>(source_stride);
        uint8_t* dest = pixels + static_cast<size_t>(y) * static_cast<size_t>(dest_stride);
        for (int x = 0; x < next.width; ++x) {
            const int x0 = 2 * x * components;
            const int x1 = (2 * x + 1 < width ? 2 * x + 1 : width - 1) * components;
            for (int k = 0; k < components; ++k) {
                int sum = row0[x0 + k] + row0[x1 + k] + row1[x0 + k] + row1[x1 + k];
                dest[x * components + k] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return next;
}

void build_mipmap_chain(unsigned target, int components, int width, int height, uint8_t* pixels) {
    if (width < 2 && height < 2) return;
    int level = 1;
    mip_step step{width, height, true};
    while (step.more) {
        step = halve_level(components, step.width, step.height, pixels);
        glGetError();
        glTexImage2D(target, level, components, step.width, step.height, 0, texture_pixel_format(components),
                     GL_UNSIGNED_BYTE, pixels);
        ++level;
    }
}
