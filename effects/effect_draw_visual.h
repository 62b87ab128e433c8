// Mosa::CEffectDrawVisual: draws a texture object's texture as a screen
// rectangle over the picture, with depth testing off, optionally fading in
// or out through the blend factor.
#pragma once

#include "demo/effect.h"

namespace Mosa {

class CEffectDrawVisual : public CEffect<CEffectDrawVisual> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectDrawVisual";

  CEffectDrawVisual();

  // Binds the texture, turns depth off, sets the fade's blending when
  // "dofade", draws the rectangle ("x1", "x2", "y1", "y2" as fractions of
  // the viewport, vertex colour 0x00FFFFFF) and turns depth back on.
  // Alpha blending stays as the fade (or an earlier effect) left it.
  void Render(double localTime) override;

  // The fade factor at local time t for a span from start to end (a span
  // of 0 lasts 0.001 s): t / span held within 0..1, reversed for a fade
  // out. The local time is not offset by the start.
  static float FadeFactor(double t, float start, float end, bool fadeIn);
};

}  // namespace Mosa
