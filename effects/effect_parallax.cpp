// The parallax effect: a scrolling texture.
#include "effects/effect_parallax.h"

#include <cmath>
#include <string>

#include "effects/effect_drawing.h"

namespace Mosa {
namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;

}  // namespace

CEffectParallax::CEffectParallax() {
  Floats::AddVariable("speed", 1.0f);
  Strings::AddVariable("textureID", "null");
}

CEffectParallax::Copies CEffectParallax::CopiesAt(double t, float speed) {
  const float p = static_cast<float>(t) * speed;
  // Dropping whole widths keeps the wrap unseen: t = 2.5 at speed 0.5 gives p = 1.25 and f = 0.25,
  // so the copies span -0.75 to 0.25 and 0.25 to 1.25.
  const float f = p - std::trunc(p);
  return Copies{{f - 1.0f, f, 0.0f, 1.0f}, {f, f + 1.0f, 0.0f, 1.0f}};
}

void CEffectParallax::Render(double localTime) {
  // DrawOverlay is passed rectangles only, so the texture has to be current beforehand.
  BindTexture(Strings::GetValue("textureID"));
  const Copies copies = CopiesAt(localTime, Floats::GetValue("speed"));
  DrawOverlay({copies.first, copies.second});
}

}  // namespace Mosa
