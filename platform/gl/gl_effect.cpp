// Effects: effect files compiled once per device with techniques linked on
// first use, parameters bound to uniforms by name, and the sampler states
// passes set.
//
// Sections: GLEffectFile, GLEffectFiles, GLEffect, the device entry point.
#include "platform/gl/gl_effect.h"

#include <algorithm>
#include <map>
#include <regex>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_resources.h"
#include "platform/services.h"
#include "platform/startup_trace.h"

namespace Orka::Platform {

namespace {

bool IsSampler(uint32_t type) {
  switch (type) {
#if MOSA_GLES
    // The sampler types of GLSL ES 3.00.
    case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE: case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_2D_ARRAY_SHADOW: case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_2D: case GL_INT_SAMPLER_3D: case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_2D_ARRAY: case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_3D: case GL_UNSIGNED_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
      return true;
#else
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
#endif
  }
  return false;
}

#if MOSA_GLES
// ES 3.0 has no border colour: a pass whose sampler asks for border
// addressing samples it through a function of its own that returns the
// border colour outside 0..1 in the bordered directions (the texel is
// clamped at the edge otherwise). The function goes in after the sampler's
// declaration, with a #line after it so that compiler messages keep the
// file's line numbers; texture(NAME, ...) calls then go through it. Only
// the pass that names the states is rewritten, with the values it names.
void EmulateBorders(EffectSource::Pass* pass) {
  struct Border {
    bool u = false, v = false;
    bool linear = false;  // a linear filter: the texels near the edge blend into the border
    bool mipLinear = false;
    Color color = 0;
  };
  std::map<std::string, Border> borders;
  for (const EffectSource::SamplerSetting& setting : pass->samplerSettings) {
    Border& border = borders[setting.sampler];
    if (setting.state == SamplerState::kAddressU) border.u = setting.value == kAddressBorder;
    if (setting.state == SamplerState::kAddressV) border.v = setting.value == kAddressBorder;
    if (setting.state == SamplerState::kBorderColor) border.color = setting.value;
    if (setting.state == SamplerState::kMagFilter || setting.state == SamplerState::kMinFilter)
      border.linear = border.linear || setting.value == kFilterLinear;
    if (setting.state == SamplerState::kMipFilter) border.mipLinear = setting.value == kFilterLinear;
  }
  static const std::regex identifier("[A-Za-z_][A-Za-z0-9_]*");
  for (const auto& [name, border] : borders) {
    if ((!border.u && !border.v) || !std::regex_match(name, identifier)) continue;
    const std::string helper = "mosaBorder_" + name;
    const std::regex declaration("\\buniform\\s+(\\w+\\s+)?sampler2D\\s+" + name + "\\s*;");
    std::smatch found;
    if (!std::regex_search(pass->fragment, found, declaration)) continue;
    // After the declaration's line.
    size_t end = pass->fragment.find('\n', size_t(found.position(0) + found.length(0)));
    end = end == std::string::npos ? pass->fragment.size() : end + 1;
    const int nextLine = pass->fragmentLine +
                         int(std::count(pass->fragment.begin(), pass->fragment.begin() + end, '\n'));
    const Color color = border.color;
    const auto channel = [color](int shift) {
      return std::to_string(float((color >> shift) & 0xFF) / 255.0f);
    };
    // Filtered linearly, as GL does: the share of the 2 x 2 texels under
    // the sample that lie outside is the border's; the texels inside are
    // those of the edge (the coordinates clamped to its centre). Point
    // filtered, a sample is the border's or the texel's.
    const std::string colour = "vec4(" + channel(16) + ", " + channel(8) + ", " + channel(0) +
                               ", " + channel(24) + ")";
    const std::string bordered = std::string("bvec2(") + (border.u ? "true" : "false") + ", " +
                                 (border.v ? "true" : "false") + ")";
    std::string function = "vec4 " + helper + "(sampler2D s, vec2 uv) {\n";
    if (border.linear) {
      // The level of detail from the coordinates' derivatives, as GL picks
      // it; between two levels the border shares of both are mixed.
      function +=
          "  vec2 size0 = vec2(textureSize(s, 0));\n"
          "  vec2 texels = uv * size0;\n"
          "  float lod = clamp(log2(max(max(length(dFdx(texels)), length(dFdy(texels))), 1e-8)), 0.0,"
          " log2(max(size0.x, size0.y)));\n"
          "  float level = floor(lod);\n"
          "  vec2 inside0 = " + helper + "_inside(uv, max(size0 / exp2(level), vec2(1.0)));\n"
          "  vec2 inside1 = " + helper + "_inside(uv, max(size0 / exp2(level + 1.0), vec2(1.0)));\n"
          "  float share = mix(inside0.x * inside0.y, inside1.x * inside1.y, " +
          (border.mipLinear ? "fract(lod)" : "0.0") + ");\n"
          "  vec2 edge = 0.5 / max(size0 / exp2(level), vec2(1.0));\n"
          "  vec2 at = mix(uv, clamp(uv, edge, vec2(1.0) - edge), " + bordered + ");\n"
          "  return mix(" + colour + ", texture(s, at), share);\n";
      // The share of the 2 x 2 texels under a sample at a level of that
      // size that lie inside, per direction.
      function = "vec2 " + helper + "_inside(vec2 uv, vec2 size) {\n"
                 "  vec2 t = uv * size - 0.5;\n"
                 "  vec2 f = fract(t);\n"
                 "  vec2 first = floor(t);\n"
                 "  vec2 last = first + 1.0;\n"
                 "  vec2 inside = (1.0 - f) * step(0.0, first) * step(first, size - 1.0) +\n"
                 "                f * step(0.0, last) * step(last, size - 1.0);\n"
                 "  return mix(vec2(1.0), inside, " + bordered + ");\n"
                 "}\n" + function;
    } else {
      function += "  bvec2 out_ = bvec2(uv.x < 0.0 || uv.x >= 1.0, uv.y < 0.0 || uv.y >= 1.0);\n"
                  "  return any(bvec2(out_.x && " + bordered + ".x, out_.y && " + bordered +
                  ".y)) ? " + colour + " : texture(s, uv);\n";
    }
    function += "}\n#line " + std::to_string(nextLine) + "\n";
    std::string rest = pass->fragment.substr(end);
    rest = std::regex_replace(rest, std::regex("\\btexture\\s*\\(\\s*" + name + "\\s*,"),
                              helper + "(" + name + ",");
    pass->fragment = pass->fragment.substr(0, end) + function + rest;
  }
}
#endif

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
#if MOSA_GLES
  for (auto& techniqueSource : file->source_.techniques)
    for (auto& pass : techniqueSource.passes) EmulateBorders(&pass);
#endif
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

// Runs once a technique has been linked, whatever the result, and again from the destructor.
// Clearing the list makes the second run do nothing. A linked program no longer needs its shader
// objects.
void GLEffectFile::DeleteStages(Technique& technique) {
  for (const Stages& stages : technique.stages) {
    if (stages.vertex) glDeleteShader(stages.vertex);
    if (stages.fragment) glDeleteShader(stages.fragment);
  }
  technique.stages.clear();
}

// Names must match exactly; of two techniques with the same name the first is found. Returns -1
// when there is none.
int32_t GLEffectFile::FindTechnique(const std::string& name) const {
  for (size_t i = 0; i < techniques_.size(); ++i)
    if (techniques_[i].name == name) return int32_t(i);
  return -1;
}

// Counts only techniques that linked; those not used yet and those that failed are left out.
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
  // One entry per path. It holds the file weakly, so the effects keep the file alive and the
  // programs go with the last of them. When the text has changed, a new file takes over the entry
  // while older effects keep theirs.
  Entry& entry = entries_[path];
  if (auto file = entry.file.lock(); file && file->Text() == text) return file;
  // The same text failed before and its log was given then.
  if (entry.failed && entry.failedText == text) return nullptr;
  std::string fileLog;
  auto file = GLEffectFile::Create(link, path, text, &fileLog);
  entry.file = file;
  entry.failed = !file;
  entry.failedText = file ? std::string() : text;
  // Messages from a compile that succeeded are not passed on.
  if (!file && log) *log += fileLog;
  return file;
}

// ---------------------------------------------------------------------------
// GLEffect

GLEffect::GLEffect(std::shared_ptr<GLDeviceLink> link, std::shared_ptr<GLEffectFile> file)
    : link_(std::move(link)), file_(std::move(file)) {
  // One slot per technique; Begin sizes each to the technique's passes once they are linked.
  bindings_.resize(file_->TechniqueCount());
  if (link_->device) link_->device->AddEffect(this);
}

GLEffect::~GLEffect() {
  if (GLDevice* device = link_->device) device->RemoveEffect(this);
}

// Only selects: linking waits for Begin, and an unknown name leaves the selection as it was.
// Passes already begun go on with the technique they began with.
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
  // A second Begin without an End keeps the first snapshot, so End still returns to the states
  // from before the effect.
  if (!begun_) {
    samplersAtBegin_ = device->samplerStates_;
    samplersSet_.clear();
  }
  begun_ = true;
  begunTechnique_ = technique_;
  passes_ = linked;
  // Bindings from an earlier Begin survive this, so names already matched to uniforms are not
  // searched again.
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

// Matches parameters and uniforms by name, picking up where the last call stopped: with 3
// parameters matched and 5 present, only indices 3 and 4 are searched. -1 marks no match. The way
// back, from uniform to parameter, is kept for samplers only.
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
  // The pointer is not owned; ForgetTexture clears it. Null or a texture of another device is
  // stored as null, for which ApplyPass binds the white texture, and the call still succeeds.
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
