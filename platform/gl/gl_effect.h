// Effects of the GL device, made from effect files (the format is in
// gl_effect_source.h).
//
// Sharing: a device parses and compiles an effect file once. Every effect
// made from the same path while its text is unchanged shares one
// GLEffectFile: each pass's stages are compiled when the file is first
// loaded (a compile error anywhere yields no effect, and the log is given
// with the first failure only, however many effects ask for the file), and
// a technique is linked the first time an effect begins it, its programs
// shared from then on. A technique that does not link sends its log to the
// debug output once, and Begin fails for it. Each effect keeps its own
// parameters and current technique. A file goes when the last effect made
// from it goes, so a device reset (effects are released at the loss and
// made again) reads and compiles it afresh.
//
// Vertex inputs are bound by name: inPosition (location 0), inNormal (1),
// inTexCoord (2) and inDiffuse (3); see gl_shader.h for what each holds.
//
// Parameters reach uniforms of the same name in every pass:
//   - matrices (mat4, or mat3 for the upper-left part) are given with the
//     row-vector convention and arrive as written, so shaders multiply
//     vectors from the left: gl_Position = vec4(p, 1.0) * matWorldViewProj;
//   - vectors fill vec4, vec3, vec2 or float uniforms from x onwards;
//   - textures bind to sampler2D uniforms; "txScene" samples texture
//     stage 0, the others stages 1 to 7 in the program's order of
//     uniforms. A sampler without a texture samples white. A pass with more
//     than eight sampler2D uniforms, or with samplers of another kind, does
//     not link.
// Names no pass uses are ignored.
//
// Sampler states: BeginPass sets the states the pass's sampler lines ask
// for on the stages their samplers use (a sampler the compiler dropped as
// unused sets nothing); states it does not name are left as they are.
// They stay set after EndPass, for the technique's later passes and for
// any draw up to End, and End puts every state the technique's passes set
// back to its value at Begin, as a Direct3D effect begun with default flags
// restores the states it changed. So outside Begin and End, draws (the
// fixed pipeline among them) sample as the device's own states say.
// Passes change no render states.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/gl/gl_device.h"
#include "platform/gl/gl_effect_source.h"
#include "platform/gl/gl_instancing.h"
#include "platform/gl/gl_shader.h"

namespace Orka::Platform {

// A sampler state a linked pass sets on the stage its sampler uses.
struct GLStageSetting {
  uint32_t stage = 0;
  SamplerState state = SamplerState::kMagFilter;
  uint32_t value = 0;
};

// One linked pass of an effect file, shared by the effects made from it.
struct GLEffectPass {
  std::string name;
  uint32_t program = 0;
  std::vector<GLUniform> uniforms;
  std::vector<int32_t> unitOfUniform;  // sampler uniforms: texture unit; others -1
  // The values the program holds (so a program shared by several effects
  // is given each effect's values again, and the same value only once),
  // its per-draw matrices and its instanced form.
  std::unique_ptr<GLProgram> state;
  std::vector<GLStageSetting> samplerSettings;
};

// An effect file's techniques, compiled, shared by every effect made from
// the same text on one device.
class GLEffectFile {
 public:
  // Parses the text and compiles every pass's stages. Null on failure,
  // with the parser's or compiler's log appended to *log.
  static std::shared_ptr<GLEffectFile> Create(std::shared_ptr<GLDeviceLink> link,
                                              const std::string& path, const std::string& text,
                                              std::string* log);
  ~GLEffectFile();
  GLEffectFile(const GLEffectFile&) = delete;
  GLEffectFile& operator=(const GLEffectFile&) = delete;

  const std::string& Text() const { return text_; }
  size_t TechniqueCount() const { return techniques_.size(); }
  // The index of the named technique, or -1.
  int32_t FindTechnique(const std::string& name) const;
  // The technique's passes, linked on the first call; null when it does not
  // link (the log went to the debug output at that first call).
  std::vector<GLEffectPass>* LinkedPasses(size_t technique);
  // Techniques linked so far.
  size_t LinkedTechniques() const;
  // The uniform values the file's programs hold are no longer known.
  void ForgetUploads();

 private:
  enum class LinkState { kPending, kLinked, kFailed };
  struct Stages {
    uint32_t vertex = 0, fragment = 0;  // compiled shaders, until linked
  };
  struct Technique {
    std::string name;
    LinkState link = LinkState::kPending;
    std::vector<Stages> stages;  // per pass
    std::vector<GLEffectPass> passes;
  };

  GLEffectFile(std::shared_ptr<GLDeviceLink> link, std::string path, std::string text);
  bool LinkTechnique(Technique& technique, size_t index, std::string* log);
  void DeleteStages(Technique& technique);

  std::shared_ptr<GLDeviceLink> link_;
  std::string path_;
  std::string text_;
  EffectSource source_;
  std::vector<Technique> techniques_;
};

// The effect files of one device, by path.
class GLEffectFiles {
 public:
  // The shared file of path for this text: the one already loaded while its
  // text is the same, else compiled now. Null when the text does not parse
  // or compile; the log is appended to *log when it is compiled, not when
  // the same text failed before.
  std::shared_ptr<GLEffectFile> Load(const std::shared_ptr<GLDeviceLink>& link,
                                     const std::string& path, const std::string& text,
                                     std::string* log);

 private:
  struct Entry {
    std::weak_ptr<GLEffectFile> file;
    bool failed = false;
    std::string failedText;
  };
  std::map<std::string, Entry> entries_;
};

class GLEffect final : public Effect {
 public:
  GLEffect(std::shared_ptr<GLDeviceLink> link, std::shared_ptr<GLEffectFile> file);
  ~GLEffect() override;
  GLEffect(const GLEffect&) = delete;
  GLEffect& operator=(const GLEffect&) = delete;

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

  // The device's part of a draw in the active pass: makes the pass's
  // program current with the parameters and textures up to date, and its
  // per-draw matrices those of this effect. Returns the pass's program.
  GLProgram* ApplyPass();
  // The uniform values the programs hold are no longer known.
  void ForgetUploads() { file_->ForgetUploads(); }
  // A texture is going away; parameters holding it become empty.
  void ForgetTexture(GLTexture* texture);
  const GLEffectFile& File() const { return *file_; }

 private:
  enum class Kind { kMatrix, kVector, kTexture };
  struct Parameter {
    std::string name;
    Kind kind = Kind::kVector;
    Matrix matrix{};
    Vector4 vector{};
    GLTexture* texture = nullptr;
  };
  // Which parameter each uniform of a linked pass shows, and the reverse;
  // resolved as parameters are added and passes are used.
  struct Binding {
    std::vector<int32_t> uniformOfParam;  // per parameter: uniform index, or -1
    std::vector<int32_t> paramOfUniform;  // per uniform: texture parameter, or -1
  };

  Parameter& FindOrAdd(const std::string& name, Kind kind);
  void Resolve(const GLEffectPass& pass, Binding& binding) const;

  std::shared_ptr<GLDeviceLink> link_;
  std::shared_ptr<GLEffectFile> file_;
  size_t technique_ = 0;
  std::vector<Parameter> parameters_;
  // Where FindOrAdd looks first: after the parameter it found last, since a
  // draw sets its parameters in the same order as the draw before.
  size_t nextParameter_ = 0;
  std::vector<std::vector<Binding>> bindings_;  // per technique, per pass once begun

  // Between Begin and End: the technique begun, its passes, the active
  // pass, and the sampler states at Begin with the ones the passes set.
  bool begun_ = false;
  size_t begunTechnique_ = 0;
  std::vector<GLEffectPass>* passes_ = nullptr;
  int32_t pass_ = -1;
  std::array<SamplerStates, GLDevice::kTextureUnits> samplersAtBegin_{};
  std::vector<std::pair<uint32_t, SamplerState>> samplersSet_;
};

}  // namespace Orka::Platform
