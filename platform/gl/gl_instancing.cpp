// Per-draw matrices of the device's programs: finding them in the source,
// the instanced form of a program, and the uniforms both forms hold.
#include "platform/gl/gl_instancing.h"

#include <regex>

#include "platform/gl/gl_api.h"
#include "platform/services.h"

namespace Orka::Platform {

void UploadUniformValue(const GLUniform& uniform, const GLUniformValue& value) {
  const GLint location = uniform.location;
  const float* v = value.v;
  if (value.kind == GLUniformValue::Kind::kMatrix) {
    if (uniform.type == GL_FLOAT_MAT4) {
      glUniformMatrix4fv(location, 1, GL_TRUE, v);
    } else if (uniform.type == GL_FLOAT_MAT3) {
      const float upper[9] = {v[0], v[1], v[2], v[4], v[5], v[6], v[8], v[9], v[10]};
      glUniformMatrix3fv(location, 1, GL_TRUE, upper);
    }
  } else if (value.kind == GLUniformValue::Kind::kVector) {
    switch (uniform.type) {
      case GL_FLOAT_VEC4: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
      case GL_FLOAT_VEC3: glUniform3f(location, v[0], v[1], v[2]); break;
      case GL_FLOAT_VEC2: glUniform2f(location, v[0], v[1]); break;
      case GL_FLOAT: glUniform1f(location, v[0]); break;
    }
  }
}

std::vector<std::string> FindInstanceMatrices(const std::string& vertex,
                                              const std::string& fragment,
                                              std::string* instanced) {
  // One plain declaration per statement; anything fancier (several names,
  // arrays, layouts, blocks) stays a uniform, and then changes in it end
  // the batch like any other uniform.
  static const std::regex declaration(
      R"(\buniform(\s+(?:(?:highp|mediump|lowp)\s+)?mat4\s+)([A-Za-z_][A-Za-z0-9_]*)(\s*;))");
  std::vector<std::string> names;
  std::string rewritten;
  auto from = vertex.cbegin();
  for (std::sregex_iterator it(vertex.begin(), vertex.end(), declaration), end; it != end; ++it) {
    const std::smatch& match = *it;
    const std::string name = match[2].str();
    // A name the fragment stage also uses must stay a uniform there.
    if (std::regex_search(fragment, std::regex("\\b" + name + "\\b"))) continue;
    names.push_back(name);
    rewritten.append(from, match[0].first);
    rewritten += "in" + match[1].str() + name + match[3].str();
    from = match[0].second;
  }
  if (names.size() > kMaxInstanceMatrices) return {};
  rewritten.append(from, vertex.cend());
  if (instanced) *instanced = std::move(rewritten);
  return names;
}

GLProgram::GLProgram(uint32_t program, std::vector<GLUniform> uniforms,
                     std::vector<int32_t> unitOfUniform, Sources sources)
    : program_(program),
      uniforms_(std::move(uniforms)),
      unitOfUniform_(std::move(unitOfUniform)),
      sources_(std::move(sources)) {
  held_.assign(uniforms_.size(), GLUniformValue{});
  slotOfUniform_.assign(uniforms_.size(), -1);
  const std::vector<std::string> names =
      FindInstanceMatrices(sources_.vertex, sources_.fragment, &instancedVertex_);
  // Only matrices the program really uses get a slot; the others become
  // inputs nothing reads.
  for (const std::string& name : names)
    for (size_t u = 0; u < uniforms_.size(); ++u)
      if (uniforms_[u].name == name && uniforms_[u].type == GL_FLOAT_MAT4) {
        slotOfUniform_[u] = int32_t(slotUniform_.size());
        slotUniform_.push_back(int32_t(u));
        names_.push_back(name);
      }
  if (slotUniform_.empty()) build_ = Build::kFailed;
}

void GLProgram::DeleteInstanced() {
  if (instanced_) glDeleteProgram(instanced_);
  instanced_ = 0;
  build_ = Build::kFailed;
}

void GLProgram::Upload(size_t u, const GLUniformValue& value) {
  UploadUniformValue(uniforms_[u], value);
  held_[u] = value;
}

uint32_t GLProgram::UploadMatrices(const Matrix* matrices) {
  uint32_t uploads = 0;
  for (size_t slot = 0; slot < slotUniform_.size(); ++slot) {
    const size_t u = size_t(slotUniform_[slot]);
    const GLUniformValue value = GLUniformValue::Of(matrices[slot]);
    if (Holds(u, value)) continue;
    Upload(u, value);
    ++uploads;
  }
  return uploads;
}

uint32_t GLProgram::InstancedProgram() {
  if (build_ == Build::kBuilt) return instanced_;
  if (build_ == Build::kFailed) return 0;
  build_ = Build::kFailed;
  std::string log;
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, instancedVertex_, sources_.vertexLine,
                                      sources_.label + " instanced vertex", &log);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, sources_.fragment,
                                        sources_.fragmentLine, sources_.label + " fragment", &log);
  std::vector<GLVertexInput> inputs;
  for (size_t slot = 0; slot < names_.size(); ++slot)
    inputs.push_back({names_[slot], kAttribFirstInstance + 4 * uint32_t(slot)});
  if (vertex && fragment)
    instanced_ = LinkProgram(vertex, fragment, sources_.label + " instanced", &log, inputs);
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  if (!instanced_) {
    // Not a fault of the content: its draws simply go one by one.
    DiagnosticString(sources_.label + ": no instanced form, drawing one by one\n" + log);
    return 0;
  }
  // Every other uniform is this program's: samplers on the same units,
  // values mirrored before each batch.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glUseProgram(instanced_);
  for (const GLUniform& uniform : ActiveUniforms(instanced_)) {
    for (size_t u = 0; u < uniforms_.size(); ++u) {
      if (uniforms_[u].name != uniform.name || uniforms_[u].type != uniform.type) continue;
      if (unitOfUniform_[u] >= 0)
        glUniform1i(uniform.location, unitOfUniform_[u]);
      else
        mirrored_.emplace_back(uniform, u);
    }
  }
  glUseProgram(GLuint(current));
  mirroredHeld_.assign(mirrored_.size(), GLUniformValue{});
  build_ = Build::kBuilt;
  return instanced_;
}

uint32_t GLProgram::MirrorUniforms() {
  uint32_t uploads = 0;
  for (size_t i = 0; i < mirrored_.size(); ++i) {
    const GLUniformValue& value = held_[mirrored_[i].second];
    if (mirroredHeld_[i] == value) continue;
    UploadUniformValue(mirrored_[i].first, value);
    mirroredHeld_[i] = value;
    ++uploads;
  }
  return uploads;
}

void GLProgram::ForgetValues() {
  // No upload leaves a value without a kind, so every next one differs.
  GLUniformValue unknown;
  unknown.v[0] = 1.0f;
  for (GLUniformValue& held : held_) held = unknown;
  for (GLUniformValue& held : mirroredHeld_) held = unknown;
}

}  // namespace Orka::Platform
