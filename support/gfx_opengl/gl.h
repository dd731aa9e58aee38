// The OpenGL 1.x header, included the same way on every platform. Where the
// system's GL header takes its calling convention and import macros from the
// OS's own headers (Windows), the build defines them for every file (see
// CMakeLists.txt), so no program file needs an OS header for GL.
#pragma once
#include <GL/gl.h>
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
