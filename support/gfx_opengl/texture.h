// Texture upload convention and mipmap chains: how every texture level is laid
// out when it goes to GL, and how levels 1 and up are made from level 0, by the
// driver when it can, otherwise by a 2 x 2 box filter working in place.
#pragma once
#include <cstdint>

// -1 until the first generate_mipmaps call tests the context, then 1 when it
// offers driver mipmap generation (and the entry point was found) and 0 when
// it does not. Setting it to 0 forces the software path.
extern int mipmap_support;

// Whether a space-separated GL extension list names that extension exactly.
bool has_gl_extension(const char* extensions, const char* name);
// The driver's mipmap entry point a context promises by its GL_VERSION and
// GL_EXTENSIONS strings, or null for the software chain: with
// "GL_SGIS_generate_mipmap", "glGenerateMipmap" from GL 3.0 or with
// GL_ARB_framebuffer_object, "glGenerateMipmapEXT" with
// GL_EXT_framebuffer_object only.
const char* promised_mipmap_entry(const char* version, const char* extensions);

// Bytes in one row of width pixels of components bytes each, padded to 4.
constexpr int texture_stride(int width, int components) { return (width * components + 3) & ~3; }
// GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB or GL_RGBA for 1 to 4 components.
unsigned texture_pixel_format(int components);

// The magnification filter for glyph textures drawn magnification times
// their size in logical pixels: nearest wherever a texel becomes a whole
// block of device pixels larger than one (a scale above 1, or a font drawn at
// a whole multiple of 2 or more), so that it stays a sharp block; linear
// otherwise, as a glyph drawn at its own size always was.
int glyph_magnification_filter(float magnification);

// Fills levels 1 and up of the texture bound to target from its level 0.
void generate_mipmaps(unsigned target);
// Software path for the texture bound to GL_TEXTURE_2D: reads level 0 back
// and runs build_mipmap_chain on it.
void mipmaps_from_level0();
// Computes and uploads levels 1 and up, overwriting pixels (level 0, in the
// upload layout) as it goes.
void build_mipmap_chain(unsigned target, int components, int width, int height, uint8_t* pixels);

// One box-filter step of the chain, without GL: replaces the level of size
// width x height in pixels by the next smaller one, packed from the buffer's
// start. A side one pixel long is repeated rather than read past.
struct mip_step {
    int width, height;
    bool more;  // another, smaller level follows this one
};
mip_step halve_level(int components, int width, int height, uint8_t* pixels);
