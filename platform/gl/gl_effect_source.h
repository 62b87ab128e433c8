// The text of effect files and its parser: named techniques of one or more
// passes, each pass a GLSL 330 vertex and fragment shader pair, with the
// sampler states the pass asks for. What the device does with them (how
// parameters reach uniforms, when sampler states are set and for how long)
// is in gl_effect.h.
//
// File format (text, line based; keywords stand alone on their line, with
// blanks around them allowed):
//
//   file      := { blank | comment | technique }
//   technique := "technique" NAME { blank | comment | pass }
//   pass      := "pass" [NAME] { blank | comment | sampler }
//                "vertex" CODE "fragment" CODE "end"
//   sampler   := "sampler" NAME SETTING { SETTING }
//   SETTING   := "filter" FILTER     minification and magnification
//              | "min" FILTER | "mag" FILTER
//              | "mip" MIP
//              | "address" ADDRESS   both directions
//              | "addressu" ADDRESS | "addressv" ADDRESS
//              | "border" COLOR      AARRGGBB in hexadecimal ("border" address)
//   FILTER    := "point" | "linear"
//   MIP       := "none" | "point" | "linear"
//   ADDRESS   := "wrap" | "mirror" | "clamp" | "border"
//   comment   := a line starting with "#" or "//" (outside CODE only)
//
// CODE is every line up to the keyword line that closes it ("fragment"
// after the vertex code, "end" after the fragment code), taken verbatim.
// Without its own #version directive, code is compiled as
// "#version 330 core", and compiler messages count lines from the start of
// the file. A sampler line names a sampler2D uniform of the pass's code;
// settings of one sampler may spread over several lines, the last one of a
// state counting. What a pass sets stays set after the pass, for the
// technique's later passes, until the technique's End puts back what was
// there at its Begin; a pass leaves the states it does not name alone.
// Example:
//
//   technique Specular
//   pass P0
//   sampler txScene filter linear mip linear
//   vertex
//   in vec3 inPosition;
//   in vec2 inTexCoord;
//   uniform mat4 matWorldViewProj;
//   out vec2 uv;
//   void main() { gl_Position = vec4(inPosition, 1.0) * matWorldViewProj; uv = inTexCoord; }
//   fragment
//   uniform sampler2D txScene;
//   in vec2 uv;
//   out vec4 color;
//   void main() { color = texture(txScene, uv); }
//   end
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device.h"

namespace Orka::Platform {

// An effect file's text split into techniques and passes.
struct EffectSource {
  // One sampler state a pass sets on the stage its sampler uses.
  struct SamplerSetting {
    std::string sampler;
    SamplerState state = SamplerState::kMagFilter;
    uint32_t value = 0;
    bool operator==(const SamplerSetting&) const = default;
  };
  struct Pass {
    std::string name;
    std::string vertex, fragment;
    int vertexLine = 1, fragmentLine = 1;  // file line of each code's first line
    std::vector<SamplerSetting> samplerSettings;  // in the file's order
  };
  struct Technique {
    std::string name;
    std::vector<Pass> passes;
  };
  std::vector<Technique> techniques;
};

// Parses effect-file text. On failure returns false with
// "<fileName>:<line>: <message>" lines appended to *errors.
bool ParseEffectSource(const std::string& text, const std::string& fileName,
                       EffectSource* source, std::string* errors);

}  // namespace Orka::Platform
