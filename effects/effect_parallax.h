// Mosa::CEffectParallax: a texture scrolling across the screen, drawn as
// two side-by-side copies that tile the width and move right with time.
#pragma once

#include "demo/effect.h"
#include "engine/zef.h"

namespace Mosa {

class CEffectParallax : public CEffect<CEffectParallax> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectParallax";

  CEffectParallax();

  void Render(double localTime) override;

  // The two copies at local time t scrolling at speed screen widths per
  // second: (f - 1, f, 0, 1) and (f, f + 1, 0, 1), f the fractional part
  // of t * speed (negative when the product is).
  struct Copies {
    Orka::Zef::CRect first, second;
  };
  static Copies CopiesAt(double t, float speed);
};

}  // namespace Mosa
