// The textured, optionally fading screen rectangle.
#include "effects/effect_draw_visual.h"

#include <algorithm>

#include "effects/effect_drawing.h"
#include "effects/effect_shader.h"

namespace Mosa {

namespace Platform = Orka::Platform;

// Draws one textured rectangle through the shared overlay helpers, with an optional fade computed
// from the local time. Render binds the texture and sets the blending before DrawOverlay, which
// draws with whatever is current. The rectangle is passed as left, right, top, bottom, hence the
// order x1, x2, y1, y2.
CEffectDrawVisual::CEffectDrawVisual() {
  auto& floats = static_cast<CParametrizableAgregation<float>&>(*this);
  floats.AddVariable("x1", 0.0f);
  floats.AddVariable("y1", 0.0f);
  floats.AddVariable("x2", 1.0f);
  floats.AddVariable("y2", 1.0f);
  floats.AddVariable("startfade", 0.0f);
  floats.AddVariable("endfade", 1.0f);
  auto& bools = static_cast<CParametrizableAgregation<bool>&>(*this);
  bools.AddVariable("dofade", false);
  bools.AddVariable("isin", false);
  CParametrizableAgregation<std::string>::AddVariable("texture", "0");
}

float CEffectDrawVisual::FadeFactor(double t, float start, float end, bool fadeIn) {
  // Keeps the division below from having a zero span when both ends are equal.
  if (end == start) end += 0.001f;
  // Only the length of the span counts: start 2, end 6 and t = 1 give 1 / 4 = 0.25, so a fade in
  // returns 0.25 and a fade out 0.75.
  float f = static_cast<float>(t / static_cast<double>(end - start));
  // A span that runs backwards gives a negative factor, held at 0 like any
  // other; not-a-number likewise.
  f = f > 0.0f ? std::min(f, 1.0f) : 0.0f;
  return fadeIn ? f : 1.0f - f;
}

void CEffectDrawVisual::Render(double localTime) {
  Platform::Device* device = EngineDevice();
  if (!device) return;
  const auto& floats = static_cast<const CParametrizableAgregation<float>&>(*this);
  const auto& bools = static_cast<const CParametrizableAgregation<bool>&>(*this);

  BindTexture(CParametrizableAgregation<std::string>::GetValue("texture"));

  const float start = floats.GetValue("startfade");
  const float end = floats.GetValue("endfade");
  if (bools.GetValue("dofade")) {
    const float fade = FadeFactor(localTime, start, end, bools.GetValue("isin"));
    device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 1);
    device->SetRenderState(Platform::RenderState::kBlendFactor, CEffectShader::BlendFactorColor(fade));
    // Source and destination take the same factor, so the picture underneath is scaled together
    // with the texture, not by the complement as in a cross-fade.
    device->SetRenderState(Platform::RenderState::kSrcBlend, Platform::kBlendBlendFactor);
    device->SetRenderState(Platform::RenderState::kDestBlend, Platform::kBlendBlendFactor);
  }

  // Blending stays as the fade (or an earlier effect) left it.
  DrawOverlay({{floats.GetValue("x1"), floats.GetValue("x2"), floats.GetValue("y1"),
                floats.GetValue("y2")}});
}

}  // namespace Mosa
