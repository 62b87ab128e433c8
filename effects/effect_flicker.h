// Mosa::CEffectFlicker: a textured screen rectangle that jumps to a random
// place and to another of up to four textures every "changetime" seconds
// of demo time, and at once when the demo clock goes back.
#pragma once

#include <string>

#include "demo/effect.h"
#include "engine/zef.h"

namespace Mosa {

class CEffectFlicker : public CEffect<CEffectFlicker> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectFlicker";

  CEffectFlicker();

  // Reads the demo time, not the local time.
  void Render(double localTime) override;

  // What the effect shows; kept between frames, never reset on Activate.
  Orka::Zef::CRect rect;     // left, right, top, bottom; all 0 at first
  float lastChange = 0.0f;   // demo time of the last change
  int choice = -1;           // index of the current texture, -1 before any
  std::string textureName;   // name of the texture object shown

 private:
  // Draws a new rectangle and texture at demo time now.
  void Change(float now);
};

}  // namespace Mosa
