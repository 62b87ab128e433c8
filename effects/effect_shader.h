// Mosa::CEffectShader: selects how later draws are shaded and blended. It
// sets one of the blend modes, then either the fixed pipeline or a
// technique of an effect file it compiles itself, and binds a texture
// object's texture. The states stay set after it has run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "demo/effect.h"
#include "platform/device.h"

namespace Mosa {

class CEffectShader : public CEffect<CEffectShader> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectShader";
  // The effect file a new shader effect names, installed with the program.
  static constexpr const char* kDefaultFXFile = "BasicShaders.fx";

  CEffectShader();
  ~CEffectShader() override;

  // Compiles "FXFile" on the engine's device and remembers its name. A bare
  // name that is not in the demo folder is taken from the installed files
  // (platform/installed_files.h). A file that does not compile leaves no effect (draws then use the fixed
  // pipeline) and its compiler log goes to the debug output.
  void OnResetDevice() override;
  // Releases the compiled effect.
  void OnLostDevice() override;
  // Blend mode first; then the fixed pipeline, or the compiled effect
  // (recompiled when "FXFile" changed, or the file changed on disk) with
  // "Technique" and an identity world; then the texture of the texture
  // object "texture". A file changed on disk that does not compile leaves
  // the last compiled effect drawing, with the compiler's log on the debug
  // output and its first line in the window title until the file compiles.
  void Render(double localTime) override;
  // Back to the fixed pipeline.
  void Deactivate() override;

  // The render states a blend mode sets. Modes other than 1 to 6 only
  // disable alpha blending; mode 2 also sets the blend factor colour.
  struct BlendStates {
    bool alphaBlend = false;
    bool setsFactors = false;  // source and destination blend below apply
    uint32_t srcBlend = 0;
    uint32_t destBlend = 0;
    bool setsBlendFactor = false;  // blendFactor below applies
    uint32_t blendFactor = 0;
  };
  static BlendStates GetBlendStates(int mode, float blendFactor);
  // The byte of a blend factor from 0 to 1: factor * 255 truncated, held
  // within 0..255.
  static uint8_t BlendFactorByte(float factor);
  // The blend factor colour state of a factor: its byte in all four
  // channels.
  static uint32_t BlendFactorColor(float factor);

  // The compiled effect; null when none.
  Orka::Platform::Effect* GetEffect() const { return effect_.get(); }
  // The file the effect was last compiled from; empty before the first
  // compilation.
  const std::string& GetCompiledFileName() const { return compiledFileName_; }

 private:
  void ApplyBlendMode();
  // Compiles the file again after it changed on disk.
  void Recompile();
  // Frees the effect, making sure the engine does not keep drawing with it.
  void ReleaseEffect();

  std::unique_ptr<Orka::Platform::Effect> effect_;
  std::string compiledFileName_;
  uint64_t compiledVersion_ = 0;  // of the file on disk when compiled
};

}  // namespace Mosa
