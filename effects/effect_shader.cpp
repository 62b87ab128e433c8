// Blend modes, the effect file's life across device resets, and shading
// selection.
#include "effects/effect_shader.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_drawing.h"
#include "engine/zef.h"
#include "platform/file_watch.h"
#include "platform/installed_files.h"
#include "platform/services.h"

namespace Mosa {

namespace Platform = Orka::Platform;

CEffectShader::CEffectShader() {
  auto& strings = static_cast<CParametrizableAgregation<std::string>&>(*this);
  strings.AddVariable("texture", "tex2");
  CParametrizableAgregation<bool>::AddVariable("FixedPipeline", false);
  strings.AddVariable("FXFile", kDefaultFXFile);
  strings.AddVariable("Technique", "Specular");
  CParametrizableAgregation<int>::AddVariable("blend", 0);
  CParametrizableAgregation<float>::AddVariable("blendfactor", 1.0f);
}

CEffectShader::~CEffectShader() { ReleaseEffect(); }

uint8_t CEffectShader::BlendFactorByte(float factor) {
  // A negative (or not-a-number) factor means no contribution, not a byte
  // wrapped round to a bright one.
  const float scaled = std::trunc(factor * 255.0f);
  if (!(scaled > 0.0f)) return 0;
  return static_cast<uint8_t>(std::min(scaled, 255.0f));
}

uint32_t CEffectShader::BlendFactorColor(float factor) {
  return BlendFactorByte(factor) * 0x01010101u;
}

CEffectShader::BlendStates CEffectShader::GetBlendStates(int mode, float blendFactor) {
  BlendStates states;
  auto blend = [&states](uint32_t src, uint32_t dest) {
    states.alphaBlend = true;
    states.setsFactors = true;
    states.srcBlend = src;
    states.destBlend = dest;
  };
  switch (mode) {
    case 1: blend(Platform::kBlendSrcColor, Platform::kBlendInvSrcColor); break;
    case 2:
      blend(Platform::kBlendBlendFactor, Platform::kBlendBlendFactor);
      states.setsBlendFactor = true;
      states.blendFactor = BlendFactorColor(blendFactor);
      break;
    case 3:
    case 4: blend(Platform::kBlendInvSrcColor, Platform::kBlendInvDestColor); break;
    case 5: blend(Platform::kBlendBothSrcAlpha, Platform::kBlendOne); break;
    case 6: blend(Platform::kBlendInvSrcAlpha, Platform::kBlendInvDestColor); break;
    default: break;  // blending off, factors untouched
  }
  return states;
}

void CEffectShader::ApplyBlendMode() {
  Platform::Device* device = EngineDevice();
  if (!device) return;
  const BlendStates states = GetBlendStates(CParametrizableAgregation<int>::GetValue("blend"),
                                            CParametrizableAgregation<float>::GetValue("blendfactor"));
  device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, states.alphaBlend ? 1 : 0);
  if (states.setsFactors) {
    device->SetRenderState(Platform::RenderState::kSrcBlend, states.srcBlend);
    device->SetRenderState(Platform::RenderState::kDestBlend, states.destBlend);
  }
  if (states.setsBlendFactor)
    device->SetRenderState(Platform::RenderState::kBlendFactor, states.blendFactor);
}

void CEffectShader::Render(double) {
  ApplyBlendMode();
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  if (CParametrizableAgregation<bool>::GetValue("FixedPipeline")) {
    engine->SetCurrentEffect(nullptr, "");
    BindTexture(CParametrizableAgregation<std::string>::GetValue("texture"));
    return;
  }
  if (CParametrizableAgregation<std::string>::GetValue("FXFile") != compiledFileName_)
    OnResetDevice();
  else if (Platform::GetFileVersion(compiledFileName_) != compiledVersion_)
    Recompile();
  engine->SetCurrentEffect(effect_.get(),
                           CParametrizableAgregation<std::string>::GetValue("Technique"));
  engine->SetWorldTranslation(0.0f, 0.0f, 0.0f);
  // With an effect current, the engine binds the texture to "txScene".
  BindTexture(CParametrizableAgregation<std::string>::GetValue("texture"));
}

void CEffectShader::OnResetDevice() {
  compiledFileName_ = CParametrizableAgregation<std::string>::GetValue("FXFile");
  compiledVersion_ = Platform::GetFileVersion(compiledFileName_);
  ReleaseEffect();
  Platform::Device* device = EngineDevice();
  if (!device) return;
  // A bare name missing from the demo folder draws with the installed file
  // of that name; the name stays watched, so a file saved there later is
  // compiled then.
  const std::string path = Platform::EffectFilePath(compiledFileName_);
  if (path != compiledFileName_) Platform::GetFileWatch().Watch(compiledFileName_);
  std::string errors;
  effect_ = device->CreateEffectFromFile(path, &errors);
  if (!effect_ && !errors.empty()) {
    if (errors.back() != '\n') errors += '\n';
    Platform::ErrorString(errors);
  }
}

void CEffectShader::Recompile() {
  compiledVersion_ = Platform::GetFileVersion(compiledFileName_);
  Platform::Device* device = EngineDevice();
  if (!device) return;
  std::string errors;
  std::unique_ptr<Platform::Effect> fresh = device->CreateEffectFromFile(compiledFileName_, &errors);
  if (!fresh) {
    // The file is being written, or has a mistake: the last program that
    // compiled keeps drawing until the file compiles again. (Another
    // effect of the same file gave the log already when it is empty.)
    Platform::ErrorString("ERROR: effect file " + compiledFileName_ +
                          " changed and does not compile; drawing with the last one\n");
    if (!errors.empty()) {
      if (errors.back() != '\n') errors += '\n';
      Platform::ErrorString(errors);
      Platform::ShowReloadFailure(compiledFileName_, errors);
    }
    return;
  }
  ReleaseEffect();
  effect_ = std::move(fresh);
  Platform::ClearReloadFailure(compiledFileName_);
}

void CEffectShader::OnLostDevice() { ReleaseEffect(); }

void CEffectShader::Deactivate() {
  if (Orka::Zef::CZef* engine = Orka::Zef::GetEngine()) engine->SetCurrentEffect(nullptr, "");
}

void CEffectShader::ReleaseEffect() {
  if (!effect_) return;
  // The engine does not own the current effect; left pointing at a freed
  // one, the next draw before this effect runs again would use it.
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (engine && engine->GetCurrentEffect() == effect_.get())
    engine->SetCurrentEffect(nullptr, engine->GetTechnique());
  effect_.reset();
}

}  // namespace Mosa
