// GLSL programs of the GL device: compiling and linking with readable logs,
// the attribute locations every program shares, and the two programs that
// emulate the fixed pipeline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orka::Platform {

// Vertex attribute locations, bound by name before every link (a shader may
// also give them with layout(location = N)):
//   inPosition  0  scene vertices: vec3 position; screen vertices: vec4 x, y, z, rhw
//   inNormal    1  scene vertices: vec3 normal (screen vertices: 0, 0, 1)
//   inTexCoord  2  vec2 texture coordinate
//   inDiffuse   3  screen vertices: vec4 diffuse colour (scene vertices: white)
constexpr uint32_t kAttribPosition = 0;
constexpr uint32_t kAttribNormal = 1;
constexpr uint32_t kAttribTexCoord = 2;
constexpr uint32_t kAttribDiffuse = 3;

struct GLUniform {
  std::string name;  // without a trailing "[0]"
  int32_t location = -1;
  uint32_t type = 0;  // GL_FLOAT_MAT4, GL_FLOAT_VEC4, GL_SAMPLER_2D, ...
};

// Compiles one shader stage (kind GL_VERTEX_SHADER or GL_FRAGMENT_SHADER)
// from GLSL source. A source without a #version directive gets
// "#version 330 core" in front (line numbers in the log then still count
// from the source's first line, offset by firstLine). Returns 0 on failure
// and appends the compiler log, each line prefixed with label, to *log.
uint32_t CompileShader(uint32_t kind, const std::string& source, int firstLine,
                       const std::string& label, std::string* log);

// A vertex input bound to a location of its own before linking.
struct GLVertexInput {
  std::string name;
  uint32_t location = 0;
};

// Links a program of two compiled stages, with the attribute locations
// above bound (and the extra inputs, when given); the stages stay the
// caller's. Returns 0 on failure and appends the linker log, each line
// prefixed with label, to *log.
uint32_t LinkProgram(uint32_t vertexShader, uint32_t fragmentShader, const std::string& label,
                     std::string* log, const std::vector<GLVertexInput>& extraInputs = {});

// Compiles and links a program from GLSL sources, as the two above do.
uint32_t BuildProgram(const std::string& vertexSource, int vertexFirstLine,
                      const std::string& fragmentSource, int fragmentFirstLine,
                      const std::string& label, std::string* log);

// The active uniforms of a linked program.
std::vector<GLUniform> ActiveUniforms(uint32_t program);

// The fixed-pipeline programs and their uniform locations.
struct GLFixedPrograms {
  uint32_t scene = 0;   // scene vertices: texture colour
  uint32_t screen = 0;  // screen vertices: texture x diffuse
  int32_t screenViewport = -1;          // vec4 x, y, width, height in pixels
  int32_t screenDepthToClip = -1;       // vec2 scale, offset of z
  int32_t screenAlphaFromDiffuse = -1;  // float: 1 multiplies texture alpha by diffuse alpha

  // What the programs hold, to skip redundant uploads.
  float uploadedAlphaFromDiffuse = -1.0f;
  uint64_t uploadedViewport = 0;

  ~GLFixedPrograms();
  // Null with the log in *error when a program fails to build.
  static std::unique_ptr<GLFixedPrograms> Create(std::string* error);
  // The scene program's sources (its per-draw matrix is matWorldViewProj).
  static const char* SceneVertexSource();
  static const char* SceneFragmentSource();
};

}  // namespace Orka::Platform
