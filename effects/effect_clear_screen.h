// Mosa::CEffectClearScreen: resets the depth buffer at the start of a layer
// so later geometry is never hidden by what was drawn before it. The colour
// buffer is left alone. It also publishes "rand", an int source that yields
// a fresh pseudo-random byte on every read, which other parameters of the
// demo may reference.
#pragma once

#include <cstdint>

#include "demo/effect.h"
#include "patterns/runable.h"

namespace Mosa {

class CEffectClearScreen : public CEffect<CEffectClearScreen> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectClearScreen";

  CEffectClearScreen();

  // Rewrites "R", "G" and "B" from "rand", then clears the depth buffer
  // (depth 1, stencil 0) with the colour they give.
  void Render(double localTime) override;

  // The source behind "rand": the next draw of the shared generator,
  // modulo 256.
  int Rand();

  // 0xFF000000 | r << 16 | g << 8 | b, each component masked to 8 bits.
  static uint32_t MakeColor(int r, int g, int b);

 private:
  Orka::Patterns::CRunable<int, CEffectClearScreen> randSource_;
};

}  // namespace Mosa
