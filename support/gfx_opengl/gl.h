// The OpenGL 1.x header, included the same way on every platform.
#pragma once
#if defined(_WIN32) && !defined(APIENTRY)
#define APIENTRY __stdcall
#define WINGDIAPI __declspec(dllimport)
#define HALVEX_UNDEF_GL_MACROS
#endif
#include <GL/gl.h>
#ifdef HALVEX_UNDEF_GL_MACROS
#undef HALVEX_UNDEF_GL_MACROS
#endif
#ifndef GL_LUMINANCE_ALPHA
#define GL_LUMINANCE_ALPHA 0x190A
#endif
#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif
#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif
#ifndef GL_TEXTURE_LOD_BIAS
#define GL_TEXTURE_LOD_BIAS 0x8501
#endif
