// Effect files: parsing the text format, compiling the passes, and binding
// parameters to uniforms by name.
#include "platform/gl/gl_effect.h"

#include <epoxy/gl.h>

#include <fstream>
#include <sstream>

#include "platform/gl/gl_resources.h"
#include "platform/services.h"

namespace Orka::Platform {

// ---------------------------------------------------------------------------
// Parsing

namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Splits "keyword rest" into the keyword and the trimmed rest.
void SplitKeyword(const std::string& line, std::string* keyword, std::string* rest) {
  const size_t space = line.find_first_of(" \t");
  *keyword = line.substr(0, space);
  *rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
}

bool IsComment(const std::string& trimmed) {
  return trimmed.empty() || trimmed[0] == '#' || trimmed.compare(0, 2, "//") == 0;
}

}  // namespace

bool ParseEffectSource(const std::string& text, const std::string& fileName,
                       EffectSource* source, std::string* errors) {
  enum class State { kTop, kTechnique, kPassHead, kVertex, kFragment };
  State state = State::kTop;
  EffectSource parsed;
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  const auto fail = [&](const std::string& message) {
    if (errors) *errors += fileName + ":" + std::to_string(lineNumber) + ": " + message + "\n";
    return false;
  };

  while (std::getline(lines, raw)) {
    ++lineNumber;
    const std::string line = Trim(raw);
    std::string keyword, rest;
    SplitKeyword(line, &keyword, &rest);
    switch (state) {
      case State::kVertex:
        if (line == "fragment") {
          parsed.techniques.back().passes.back().fragmentLine = lineNumber + 1;
          state = State::kFragment;
        } else if (line == "end") {
          return fail("pass ends without fragment code");
        } else {
          parsed.techniques.back().passes.back().vertex += raw + "\n";
        }
        continue;
      case State::kFragment:
        if (line == "end") {
          state = State::kTechnique;
        } else {
          parsed.techniques.back().passes.back().fragment += raw + "\n";
        }
        continue;
      case State::kPassHead:
        if (IsComment(line)) continue;
        if (line != "vertex") return fail("expected \"vertex\" after \"pass\"");
        parsed.techniques.back().passes.back().vertexLine = lineNumber + 1;
        state = State::kVertex;
        continue;
      case State::kTop:
      case State::kTechnique:
        if (IsComment(line)) continue;
        if (keyword == "technique") {
          if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return fail("\"technique\" needs one name");
          if (state == State::kTechnique && parsed.techniques.back().passes.empty())
            return fail("technique \"" + parsed.techniques.back().name + "\" has no pass");
          for (const auto& technique : parsed.techniques)
            if (technique.name == rest) return fail("technique \"" + rest + "\" defined twice");
          parsed.techniques.push_back(EffectSource::Technique{rest, {}});
          state = State::kTechnique;
        } else if (keyword == "pass") {
          if (state == State::kTop) return fail("\"pass\" outside a technique");
          auto& passes = parsed.techniques.back().passes;
          EffectSource::Pass pass;
          pass.name = rest.empty() ? "P" + std::to_string(passes.size()) : rest;
          passes.push_back(std::move(pass));
          state = State::kPassHead;
        } else {
          return fail("expected \"technique\" or \"pass\", found \"" + keyword + "\"");
        }
        continue;
    }
  }
  ++lineNumber;
  if (state == State::kPassHead || state == State::kVertex || state == State::kFragment)
    return fail("file ends inside a pass (missing \"end\")");
  if (parsed.techniques.empty()) return fail("no technique in the file");
  if (parsed.techniques.back().passes.empty())
    return fail("technique \"" + parsed.techniques.back().name + "\" has no pass");
  *source = std::move(parsed);
  return true;
}

// ---------------------------------------------------------------------------
// GLEffect

namespace {

bool IsSampler(uint32_t type) {
  switch (type) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW: case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_1D_ARRAY_SHADOW: case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE: case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_SAMPLER_CUBE_SHADOW: case GL_SAMPLER_BUFFER: case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_RECT_SHADOW: case GL_INT_SAMPLER_1D: case GL_INT_SAMPLER_2D:
    case GL_INT_SAMPLER_3D: case GL_INT_SAMPLER_CUBE: case GL_INT_SAMPLER_1D_ARRAY:
    case GL_INT_SAMPLER_2D_ARRAY: case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: case GL_INT_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_2D_RECT: case GL_UNSIGNED_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE: case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: case GL_UNSIGNED_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_2D_RECT:
      return true;
  }
  return false;
}

}  // namespace

GLEffect::GLEffect(std::shared_ptr<GLDeviceLink> link) : link_(std::move(link)) {}

std::unique_ptr<GLEffect> GLEffect::Create(std::shared_ptr<GLDeviceLink> link,
                                           const EffectSource& source, std::string* errors) {
  if (!link || !link->device) return nullptr;
  std::unique_ptr<GLEffect> effect(new GLEffect(std::move(link)));
  GLDevice* device = effect->link_->device;
  bool ok = true;
  for (const auto& techniqueSource : source.techniques) {
    Technique technique{techniqueSource.name, {}};
    for (const auto& passSource : techniqueSource.passes) {
      GLEffectPass pass;
      pass.name = passSource.name;
      pass.program = BuildProgram(passSource.vertex, passSource.vertexLine, passSource.fragment,
                                  passSource.fragmentLine,
                                  techniqueSource.name + "/" + passSource.name, errors);
      if (!pass.program) {
        ok = false;
        continue;
      }
      pass.uniforms = ActiveUniforms(pass.program);
      // Sampler units: txScene on 0, the others after it in order. Only 2D
      // textures are ever bound, one per unit: a pass that needs more units
      // or other sampler kinds would sample the wrong texture (or make GL
      // refuse the draw), so it does not compile.
      const std::string label = techniqueSource.name + "/" + passSource.name + ": ";
      int32_t nextUnit = 1;
      device->UseProgram(pass.program);
      for (const GLUniform& uniform : pass.uniforms) {
        int32_t unit = -1;
        if (uniform.type == GL_SAMPLER_2D) {
          unit = uniform.name == "txScene" ? 0 : nextUnit++;
          if (unit >= int32_t(GLDevice::kTextureUnits)) {
            if (errors)
              *errors += label + "more than " + std::to_string(GLDevice::kTextureUnits) +
                         " textures (\"" + uniform.name + "\")\n";
            ok = false;
            break;
          }
          glUniform1i(uniform.location, unit);
        } else if (IsSampler(uniform.type)) {
          if (errors) *errors += label + "only sampler2D is supported (\"" + uniform.name + "\")\n";
          ok = false;
          break;
        }
        pass.unitOfUniform.push_back(unit);
        pass.paramOfUniform.push_back(-1);
      }
      technique.passes.push_back(std::move(pass));
    }
    effect->techniques_.push_back(std::move(technique));
  }
  if (!ok) return nullptr;  // the destructor deletes the programs that did build
  device->AddEffect(effect.get());
  return effect;
}

GLEffect::~GLEffect() {
  GLDevice* device = link_ ? link_->device : nullptr;
  if (!device) return;
  device->RemoveEffect(this);
  for (auto& technique : techniques_)
    for (auto& pass : technique.passes) {
      if (device->gl_.program == pass.program) device->UseProgram(0);
      if (pass.program) glDeleteProgram(pass.program);
    }
}

Result GLEffect::SetTechnique(const std::string& name) {
  for (size_t i = 0; i < techniques_.size(); ++i)
    if (techniques_[i].name == name) {
      technique_ = i;
      return kOk;
    }
  return kFail;
}

Result GLEffect::Begin(uint32_t* passes) {
  if (!link_->device || techniques_.empty()) return kFail;
  begun_ = true;
  if (passes) *passes = uint32_t(techniques_[technique_].passes.size());
  return kOk;
}

Result GLEffect::BeginPass(uint32_t pass) {
  GLDevice* device = link_->device;
  if (!device || !begun_ || pass >= techniques_[technique_].passes.size()) return kFail;
  device->SetActivePass(this, &techniques_[technique_].passes[pass]);
  return kOk;
}

Result GLEffect::EndPass() {
  GLDevice* device = link_->device;
  if (!device || device->activeEffect_ != this) return kFail;
  device->SetActivePass(nullptr, nullptr);
  return kOk;
}

Result GLEffect::End() {
  GLDevice* device = link_->device;
  if (!device || !begun_) return kFail;
  begun_ = false;
  if (device->activeEffect_ == this) device->SetActivePass(nullptr, nullptr);
  return kOk;
}

GLEffect::Parameter& GLEffect::FindOrAdd(const std::string& name, Kind kind) {
  for (Parameter& parameter : parameters_)
    if (parameter.name == name) {
      parameter.kind = kind;
      return parameter;
    }
  const int32_t index = int32_t(parameters_.size());
  Parameter added;
  added.name = name;
  added.kind = kind;
  parameters_.push_back(std::move(added));
  for (auto& technique : techniques_)
    for (auto& pass : technique.passes) {
      int32_t found = -1;
      for (size_t u = 0; u < pass.uniforms.size(); ++u)
        if (pass.uniforms[u].name == name) found = int32_t(u);
      pass.uniformOfParam.push_back(found);
      pass.uploaded.push_back(0);
      if (found >= 0 && pass.unitOfUniform[size_t(found)] >= 0)
        pass.paramOfUniform[size_t(found)] = index;
    }
  return parameters_.back();
}

Result GLEffect::SetMatrix(const std::string& name, const Matrix& value) {
  Parameter& parameter = FindOrAdd(name, Kind::kMatrix);
  if (!(parameter.matrix == value) || parameter.serial == 1) {
    parameter.matrix = value;
    parameter.serial = nextSerial_++;
  }
  return kOk;
}

Result GLEffect::SetVector(const std::string& name, const Vector4& value) {
  Parameter& parameter = FindOrAdd(name, Kind::kVector);
  if (!(parameter.vector == value) || parameter.serial == 1) {
    parameter.vector = value;
    parameter.serial = nextSerial_++;
  }
  return kOk;
}

Result GLEffect::SetTexture(const std::string& name, Texture* texture) {
  Parameter& parameter = FindOrAdd(name, Kind::kTexture);
  auto* glTexture = dynamic_cast<GLTexture*>(texture);
  parameter.texture = glTexture && glTexture->BelongsTo(link_->device) ? glTexture : nullptr;
  return kOk;
}

void GLEffect::ForgetTexture(GLTexture* texture) {
  for (Parameter& parameter : parameters_)
    if (parameter.texture == texture) parameter.texture = nullptr;
}

void GLEffect::Upload(const Parameter& parameter, const GLUniform& uniform) {
  const GLint location = uniform.location;
  if (parameter.kind == Kind::kMatrix) {
    const Matrix& m = parameter.matrix;
    if (uniform.type == GL_FLOAT_MAT4) {
      glUniformMatrix4fv(location, 1, GL_TRUE, &m.m[0][0]);
    } else if (uniform.type == GL_FLOAT_MAT3) {
      const float upper[9] = {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1],
                              m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2]};
      glUniformMatrix3fv(location, 1, GL_TRUE, upper);
    }
  } else if (parameter.kind == Kind::kVector) {
    const Vector4& v = parameter.vector;
    switch (uniform.type) {
      case GL_FLOAT_VEC4: glUniform4f(location, v.x, v.y, v.z, v.w); break;
      case GL_FLOAT_VEC3: glUniform3f(location, v.x, v.y, v.z); break;
      case GL_FLOAT_VEC2: glUniform2f(location, v.x, v.y); break;
      case GL_FLOAT: glUniform1f(location, v.x); break;
    }
  }
}

void GLEffect::ApplyPass(GLEffectPass& pass) {
  GLDevice* device = link_->device;
  device->UseProgram(pass.program);
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const int32_t u = pass.uniformOfParam[i];
    if (u < 0 || pass.uploaded[i] == parameters_[i].serial) continue;
    Upload(parameters_[i], pass.uniforms[size_t(u)]);
    pass.uploaded[i] = parameters_[i].serial;
  }
  // Uploads go through unit 0, so they all happen before any unit is bound.
  for (size_t u = 0; u < pass.uniforms.size(); ++u) {
    const int32_t p = pass.paramOfUniform[u];
    if (pass.unitOfUniform[u] >= 0 && p >= 0 && parameters_[size_t(p)].texture)
      parameters_[size_t(p)].texture->UploadWrittenLevels();
  }
  for (size_t u = 0; u < pass.uniforms.size(); ++u) {
    const int32_t unit = pass.unitOfUniform[u];
    if (unit < 0) continue;
    const int32_t p = pass.paramOfUniform[u];
    const GLTexture* texture = p >= 0 ? parameters_[size_t(p)].texture : nullptr;
    device->BindTexture(uint32_t(unit), texture ? texture->Name() : device->whiteTexture_);
  }
}

// ---------------------------------------------------------------------------
// Device entry point

std::unique_ptr<Effect> GLDevice::CreateEffectFromFile(const std::string& path,
                                                       std::string* errors) {
  std::string log;
  std::unique_ptr<GLEffect> effect;
  const std::optional<std::string> text = ReadRegularFile(path, kEffectFile);
  if (!text) {
    log = path + ": cannot open the effect file\n";
  } else {
    EffectSource source;
    if (ParseEffectSource(*text, path, &source, &log))
      effect = GLEffect::Create(link_, source, &log);
  }
  if (effect) return effect;
  // A caller that takes no log still gets the reason on the debug output.
  if (errors) {
    *errors = log;
  } else {
    DebugString(log);
  }
  return nullptr;
}

}  // namespace Orka::Platform
