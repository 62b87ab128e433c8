// Effects: effect files compiled once per device with techniques linked on
// first use, parameters bound to uniforms by name, and the sampler states
// passes set.
//
// Sections: GLEffectFile, GLEffectFiles, GLEffect, the device entry point.
#include "platform/gl/gl_effect.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gl/gl_resources.h"
#include "platform/services.h"
#include "platform/startup_trace.h"

namespace Orka::Platform {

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

// ---------------------------------------------------------------------------
// GLEffectFile

GLEffectFile::GLEffectFile(std::shared_ptr<GLDeviceLink> link, std::string path,
                           std::string text)
    : link_(std::move(link)), path_(std::move(path)), text_(std::move(text)) {}

std::shared_ptr<GLEffectFile> GLEffectFile::Create(std::shared_ptr<GLDeviceLink> link,
                                                   const std::string& path,
                                                   const std::string& text, std::string* log) {
  if (!link || !link->device) return nullptr;
  const StartupSpan span("compile " + path);
  std::shared_ptr<GLEffectFile> file(new GLEffectFile(std::move(link), path, text));
  if (!ParseEffectSource(text, path, &file->source_, log)) return nullptr;
  // Every stage compiles now, so a file with an error anywhere yields no
  // effect; linking waits until a technique is used.
  bool ok = true;
  for (const auto& techniqueSource : file->source_.techniques) {
    Technique technique;
    technique.name = techniqueSource.name;
    for (const auto& pass : techniqueSource.passes) {
      const std::string label = techniqueSource.name + "/" + pass.name;
      Stages stages;
      stages.vertex =
          CompileShader(GL_VERTEX_SHADER, pass.vertex, pass.vertexLine, label + " vertex", log);
      stages.fragment = CompileShader(GL_FRAGMENT_SHADER, pass.fragment, pass.fragmentLine,
                                      label + " fragment", log);
      ok = ok && stages.vertex && stages.fragment;
      technique.stages.push_back(stages);
    }
    file->techniques_.push_back(std::move(technique));
  }
  if (!ok) return nullptr;  // the destructor deletes the stages that did compile
  return file;
}

GLEffectFile::~GLEffectFile() {
  GLDevice* device = link_ ? link_->device : nullptr;
  if (!device) return;
  device->FlushDraws();  // waiting draws may use the file's programs
  for (Technique& technique : techniques_) {
    DeleteStages(technique);
    for (const GLEffectPass& pass : technique.passes) {
      const uint32_t instanced = pass.state ? pass.state->InstancedName() : 0;
      if (device->gl_.program == pass.program || (instanced && device->gl_.program == instanced))
        device->UseProgram(0);
      if (pass.state) pass.state->DeleteInstanced();
      glDeleteProgram(pass.program);
    }
  }
}

void GLEffectFile::ForgetUploads() {
  for (Technique& technique : techniques_)
    for (GLEffectPass& pass : technique.passes)
      if (pass.state) pass.state->ForgetValues();
}

void GLEffectFile::DeleteStages(Technique& technique) {
  for (const Stages& stages : technique.stages) {
    if (stages.vertex) glDeleteShader(stages.vertex);
    if (stages.fragment) glDeleteShader(stages.fragment);
  }
  technique.stages.clear();
}

int32_t GLEffectFile::FindTechnique(const std::string& name) const {
  for (size_t i = 0; i < techniques_.size(); ++i)
    if (techniques_[i].name == name) return int32_t(i);
  return -1;
}

size_t GLEffectFile::LinkedTechniques() const {
  return size_t(std::count_if(techniques_.begin(), techniques_.end(),
                              [](const Technique& t) { return t.link == LinkState::kLinked; }));
}

std::vector<GLEffectPass>* GLEffectFile::LinkedPasses(size_t index) {
  if (index >= techniques_.size() || !link_->device) return nullptr;
  Technique& technique = techniques_[index];
  if (technique.link == LinkState::kPending) {
    const StartupSpan span("link " + path_ + " " + technique.name);
    std::string log;
    technique.link = LinkTechnique(technique, index, &log) ? LinkState::kLinked : LinkState::kFailed;
    DeleteStages(technique);
    if (technique.link == LinkState::kFailed) {
      for (const GLEffectPass& pass : technique.passes)
        if (pass.program) glDeleteProgram(pass.program);
      technique.passes.clear();
      ErrorString(path_ + ": technique \"" + technique.name + "\" does not link\n" + log);
    }
  }
  return technique.link == LinkState::kLinked ? &technique.passes : nullptr;
}

bool GLEffectFile::LinkTechnique(Technique& technique, size_t index, std::string* log) {
  GLDevice* device = link_->device;
  const EffectSource::Technique& techniqueSource = source_.techniques[index];
  for (size_t p = 0; p < techniqueSource.passes.size(); ++p) {
    const EffectSource::Pass& passSource = techniqueSource.passes[p];
    const std::string label = technique.name + "/" + passSource.name;
    GLEffectPass pass;
    pass.name = passSource.name;
    pass.program = LinkProgram(technique.stages[p].vertex, technique.stages[p].fragment, label, log);
    if (!pass.program) return false;
    pass.uniforms = ActiveUniforms(pass.program);
    technique.passes.push_back(std::move(pass));  // from here on the program is the technique's to delete
    GLEffectPass& linked = technique.passes.back();
    // Sampler units: txScene on 0, the others after it in order. Only 2D
    // textures are ever bound, one per unit: a pass that needs more units
    // or other sampler kinds would sample the wrong texture (or make GL
    // refuse the draw), so it does not link.
    int32_t nextUnit = 1;
    device->UseProgram(linked.program);
    for (const GLUniform& uniform : linked.uniforms) {
      int32_t unit = -1;
      if (uniform.type == GL_SAMPLER_2D) {
        unit = uniform.name == "txScene" ? 0 : nextUnit++;
        if (unit >= int32_t(GLDevice::kTextureUnits)) {
          if (log)
            *log += label + ": more than " + std::to_string(GLDevice::kTextureUnits) +
                    " textures (\"" + uniform.name + "\")\n";
          return false;
        }
        glUniform1i(uniform.location, unit);
      } else if (IsSampler(uniform.type)) {
        if (log) *log += label + ": only sampler2D is supported (\"" + uniform.name + "\")\n";
        return false;
      }
      linked.unitOfUniform.push_back(unit);
    }
    for (const EffectSource::SamplerSetting& setting : passSource.samplerSettings)
      for (size_t u = 0; u < linked.uniforms.size(); ++u)
        if (linked.uniforms[u].name == setting.sampler && linked.unitOfUniform[u] >= 0)
          linked.samplerSettings.push_back(
              GLStageSetting{uint32_t(linked.unitOfUniform[u]), setting.state, setting.value});
    linked.state = std::make_unique<GLProgram>(
        linked.program, linked.uniforms, linked.unitOfUniform,
        GLProgram::Sources{passSource.vertex, passSource.fragment, passSource.vertexLine,
                           passSource.fragmentLine, label});
  }
  return true;
}

// ---------------------------------------------------------------------------
// GLEffectFiles

std::shared_ptr<GLEffectFile> GLEffectFiles::Load(const std::shared_ptr<GLDeviceLink>& link,
                                                  const std::string& path,
                                                  const std::string& text, std::string* log) {
  Entry& entry = entries_[path];
  if (auto file = entry.file.lock(); file && file->Text() == text) return file;
  // The same text failed before and its log was given then.
  if (entry.failed && entry.failedText == text) return nullptr;
  std::string fileLog;
  auto file = GLEffectFile::Create(link, path, text, &fileLog);
  entry.file = file;
  entry.failed = !file;
  entry.failedText = file ? std::string() : text;
  if (!file && log) *log += fileLog;
  return file;
}

// ---------------------------------------------------------------------------
// GLEffect

GLEffect::GLEffect(std::shared_ptr<GLDeviceLink> link, std::shared_ptr<GLEffectFile> file)
    : link_(std::move(link)), file_(std::move(file)) {
  bindings_.resize(file_->TechniqueCount());
  if (link_->device) link_->device->AddEffect(this);
}

GLEffect::~GLEffect() {
  if (GLDevice* device = link_->device) device->RemoveEffect(this);
}

Result GLEffect::SetTechnique(const std::string& name) {
  const int32_t index = file_->FindTechnique(name);
  if (index < 0) return kFail;
  technique_ = size_t(index);
  return kOk;
}

Result GLEffect::Begin(uint32_t* passes) {
  GLDevice* device = link_->device;
  if (!device) return kFail;
  std::vector<GLEffectPass>* linked = file_->LinkedPasses(technique_);
  if (!linked) return kFail;
  if (!begun_) {
    samplersAtBegin_ = device->samplerStates_;
    samplersSet_.clear();
  }
  begun_ = true;
  begunTechnique_ = technique_;
  passes_ = linked;
  bindings_[technique_].resize(linked->size());
  if (passes) *passes = uint32_t(linked->size());
  return kOk;
}

Result GLEffect::BeginPass(uint32_t pass) {
  GLDevice* device = link_->device;
  if (!device || !DeviceRules::AcceptsBeginPass(begun_, pass, uint32_t(passes_ ? passes_->size() : 0)))
    return kFail;
  for (const GLStageSetting& setting : (*passes_)[pass].samplerSettings) {
    const std::pair<uint32_t, SamplerState> key{setting.stage, setting.state};
    if (std::find(samplersSet_.begin(), samplersSet_.end(), key) == samplersSet_.end())
      samplersSet_.push_back(key);
    device->SetSamplerState(setting.stage, setting.state, setting.value);
  }
  pass_ = int32_t(pass);
  device->SetActivePass(this);
  return kOk;
}

Result GLEffect::EndPass() {
  GLDevice* device = link_->device;
  if (!device || !DeviceRules::AcceptsEndPass(device->activeEffect_ == this)) return kFail;
  device->SetActivePass(nullptr);
  pass_ = -1;
  return kOk;
}

Result GLEffect::End() {
  GLDevice* device = link_->device;
  if (!device || !DeviceRules::AcceptsEnd(begun_)) return kFail;
  begun_ = false;
  pass_ = -1;
  if (device->activeEffect_ == this) device->SetActivePass(nullptr);
  for (const auto& [stage, state] : samplersSet_)
    device->SetSamplerState(stage, state, samplersAtBegin_[stage].Get(state));
  samplersSet_.clear();
  return kOk;
}

GLEffect::Parameter& GLEffect::FindOrAdd(const std::string& name, Kind kind) {
  // Names are unique, so the search may start anywhere and wrap around.
  const size_t count = parameters_.size();
  for (size_t k = 0; k < count; ++k) {
    size_t i = nextParameter_ + k;
    if (i >= count) i -= count;
    Parameter& parameter = parameters_[i];
    if (parameter.name == name) {
      parameter.kind = kind;
      nextParameter_ = i + 1 < count ? i + 1 : 0;
      return parameter;
    }
  }
  Parameter added;
  added.name = name;
  added.kind = kind;
  parameters_.push_back(std::move(added));
  nextParameter_ = 0;
  return parameters_.back();
}

void GLEffect::Resolve(const GLEffectPass& pass, Binding& binding) const {
  if (binding.paramOfUniform.size() != pass.uniforms.size())
    binding.paramOfUniform.assign(pass.uniforms.size(), -1);
  for (size_t p = binding.uniformOfParam.size(); p < parameters_.size(); ++p) {
    int32_t found = -1;
    for (size_t u = 0; u < pass.uniforms.size(); ++u)
      if (pass.uniforms[u].name == parameters_[p].name) found = int32_t(u);
    binding.uniformOfParam.push_back(found);
    if (found >= 0 && pass.unitOfUniform[size_t(found)] >= 0)
      binding.paramOfUniform[size_t(found)] = int32_t(p);
  }
}

Result GLEffect::SetMatrix(const std::string& name, const Matrix& value) {
  FindOrAdd(name, Kind::kMatrix).matrix = value;
  return kOk;
}

Result GLEffect::SetVector(const std::string& name, const Vector4& value) {
  FindOrAdd(name, Kind::kVector).vector = value;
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

GLProgram* GLEffect::ApplyPass() {
  GLDevice* device = link_->device;
  GLEffectPass& pass = (*passes_)[size_t(pass_)];
  Binding& binding = bindings_[begunTechnique_][size_t(pass_)];
  Resolve(pass, binding);
  device->UseProgram(pass.program);
  GLProgram& program = *pass.state;
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const int32_t u = binding.uniformOfParam[i];
    const Parameter& parameter = parameters_[i];
    if (u < 0 || parameter.kind == Kind::kTexture) continue;
    // Per-draw matrices go with the draw; a batch takes them per instance.
    if (const int32_t slot = program.SlotOfUniform(size_t(u)); slot >= 0) {
      if (parameter.kind == Kind::kMatrix) program.current[size_t(slot)] = parameter.matrix;
      continue;
    }
    const GLUniformValue value = parameter.kind == Kind::kMatrix
                                     ? GLUniformValue::Of(parameter.matrix)
                                     : GLUniformValue::Of(parameter.vector);
    if (program.Holds(size_t(u), value)) continue;
    device->FlushDraws();  // waiting draws were made with the old value
    program.Upload(size_t(u), value);
    ++device->counters_.uniformUploads;
  }
  // Uploads go through unit 0, so they all happen before any unit is bound.
  for (size_t u = 0; u < pass.uniforms.size(); ++u) {
    const int32_t p = binding.paramOfUniform[u];
    if (p >= 0 && parameters_[size_t(p)].texture)
      parameters_[size_t(p)].texture->UploadWrittenLevels();
  }
  for (size_t u = 0; u < pass.uniforms.size(); ++u) {
    const int32_t unit = pass.unitOfUniform[u];
    if (unit < 0) continue;
    const int32_t p = binding.paramOfUniform[u];
    const GLTexture* texture = p >= 0 ? parameters_[size_t(p)].texture : nullptr;
    device->BindTexture(uint32_t(unit), texture ? texture->Name() : device->whiteTexture_);
  }
  return &program;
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
    if (auto shared = effectFiles_->Load(link_, path, *text, &log))
      effect = std::make_unique<GLEffect>(link_, std::move(shared));
  }
  if (effect) return effect;
  // A caller that takes no log still gets the reason on the debug output.
  if (errors) {
    *errors = log;
  } else if (!log.empty()) {
    ErrorString(log);
  }
  return nullptr;
}

}  // namespace Orka::Platform
