// The GL the device is compiled against: desktop OpenGL 3.3 core through
// libepoxy, or OpenGL ES 3.0 as WebGL2 offers it (the web player, built
// with emscripten). One device serves both; where ES lacks something the
// device uses, MOSA_GLES selects the ES form next to the desktop one:
//   - texture swizzles: texels are stored red-blue swapped at upload
//     (and X8R8G8B8 with alpha set) instead of swizzled when sampled;
//   - BGRA vertex colours: screen vertices are swizzled as they go into a
//     GL buffer, so every program reads r, g, b, a alike;
//   - read-backs: RGBA reads, swapped to ARGB words on the CPU; texture
//     levels are read through a framebuffer (no glGetTexImage);
//   - border addressing: no border colour in ES 3.0; effect passes that
//     ask for it sample through a function that blends the border in as
//     GL's filtering would (gl_effect.cpp), other draws clamp to the edge;
//   - buffer mapping: vertices are written with glBufferSubData;
//   - clip control, GPU time stamps: absent, handled as on desktop GL
//     without the extensions.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define MOSA_GLES 1
#else
#include <epoxy/gl.h>
#define MOSA_GLES 0
#endif

namespace Orka::Platform {

// Shaders written for GLSL 330 compile as GLSL ES 3.00 behind this prefix.
inline const char* GLShaderPrefix() {
#if MOSA_GLES
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
         "precision highp sampler2D;\n";
#else
  return "#version 330 core\n";
#endif
}

// An ARGB word with red and blue swapped: the B, G, R, A bytes of the word
// become R, G, B, A (and back).
inline uint32_t SwapRedBlue(uint32_t texel) {
  return (texel & 0xFF00FF00u) | ((texel >> 16) & 0xFFu) | ((texel & 0xFFu) << 16);
}

// Swaps red and blue of the diffuse colour (bytes 16 to 19) of every
// screen vertex in bytes of vertices stride apart, in place.
inline void SwizzleScreenColors(uint8_t* vertices, size_t bytes, uint32_t stride) {
  constexpr size_t kDiffuse = 16;
  if (stride < kDiffuse + 4) return;
  for (size_t at = 0; at + kDiffuse + 4 <= bytes; at += stride) {
    uint8_t* color = vertices + at + kDiffuse;
    const uint8_t blue = color[0];
    color[0] = color[2];
    color[2] = blue;
  }
}

}  // namespace Orka::Platform
