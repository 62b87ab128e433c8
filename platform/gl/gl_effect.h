// Effect files of the GL device: named techniques of one or more passes,
// each pass a GLSL 330 vertex and fragment shader pair.
//
// File format (text, line based; keywords stand alone on their line, with
// blanks around them allowed):
//
//   file      := { blank | comment | technique }
//   technique := "technique" NAME { blank | comment | pass }
//   pass      := "pass" [NAME] "vertex" CODE "fragment" CODE "end"
//   comment   := a line starting with "#" or "//" (outside CODE only)
//
// CODE is every line up to the keyword line that closes it ("fragment"
// after the vertex code, "end" after the fragment code), taken verbatim.
// Without its own #version directive, code is compiled as
// "#version 330 core", and compiler messages count lines from the start of
// the file. Example:
//
//   technique Specular
//   pass P0
//   vertex
//   in vec3 inPosition;
//   uniform mat4 matWorldViewProj;
//   void main() { gl_Position = vec4(inPosition, 1.0) * matWorldViewProj; }
//   fragment
//   out vec4 color;
//   void main() { color = vec4(1.0); }
//   end
//
// Vertex inputs are bound by name: inPosition (location 0), inNormal (1),
// inTexCoord (2) and inDiffuse (3); see gl_shader.h for what each holds.
//
// Parameters reach uniforms of the same name in every pass:
//   - matrices (mat4, or mat3 for the upper-left part) are given with the
//     row-vector convention and arrive as written, so shaders multiply
//     vectors from the left: gl_Position = vec4(p, 1.0) * matWorldViewProj;
//   - vectors fill vec4, vec3, vec2 or float uniforms from x onwards;
//   - textures bind to sampler2D uniforms; "txScene" samples texture unit 0.
//     A sampler without a texture samples white. A pass with more than
//     eight sampler2D uniforms, or with samplers of another kind, does not
//     compile.
// Names no pass uses are ignored. Passes do not change render states.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_shader.h"

namespace Orka::Platform {

// An effect file's text split into techniques and passes.
struct EffectSource {
  struct Pass {
    std::string name;
    std::string vertex, fragment;
    int vertexLine = 1, fragmentLine = 1;  // file line of each code's first line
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

struct GLEffectPass {
  std::string name;
  uint32_t program = 0;
  std::vector<GLUniform> uniforms;
  std::vector<int32_t> unitOfUniform;   // sampler uniforms: texture unit; others -1
  std::vector<int32_t> paramOfUniform;  // sampler uniforms: texture parameter, or -1
  std::vector<int32_t> uniformOfParam;  // per effect parameter: uniform index, or -1
  std::vector<uint64_t> uploaded;       // per effect parameter: serial last uploaded
};

class GLEffect final : public Effect {
 public:
  // Compiles every pass. Null on failure with the compiler logs in *errors.
  static std::unique_ptr<GLEffect> Create(std::shared_ptr<GLDeviceLink> link,
                                          const EffectSource& source, std::string* errors);
  ~GLEffect() override;

  Result SetTechnique(const std::string& name) override;
  Result Begin(uint32_t* passes) override;
  Result BeginPass(uint32_t pass) override;
  Result EndPass() override;
  Result End() override;
  Result SetMatrix(const std::string& name, const Matrix& value) override;
  Result SetVector(const std::string& name, const Vector4& value) override;
  Result SetTexture(const std::string& name, Texture* texture) override;
  void OnLostDevice() override {}
  void OnResetDevice() override {}

  // The device's part of a draw in one of this effect's passes: makes the
  // pass's program current with the parameters and textures up to date.
  void ApplyPass(GLEffectPass& pass);
  // A texture is going away; parameters holding it become empty.
  void ForgetTexture(GLTexture* texture);

 private:
  enum class Kind { kMatrix, kVector, kTexture };
  struct Parameter {
    std::string name;
    Kind kind = Kind::kVector;
    Matrix matrix{};
    Vector4 vector{};
    GLTexture* texture = nullptr;
    uint64_t serial = 1;
  };
  struct Technique {
    std::string name;
    std::vector<GLEffectPass> passes;
  };

  explicit GLEffect(std::shared_ptr<GLDeviceLink> link);
  // The parameter of that name, added (and resolved in every pass) when new.
  Parameter& FindOrAdd(const std::string& name, Kind kind);
  void Upload(const Parameter& parameter, const GLUniform& uniform);

  std::shared_ptr<GLDeviceLink> link_;
  std::vector<Technique> techniques_;
  size_t technique_ = 0;
  bool begun_ = false;
  std::vector<Parameter> parameters_;
  uint64_t nextSerial_ = 2;
};

}  // namespace Orka::Platform
