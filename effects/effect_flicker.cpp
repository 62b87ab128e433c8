// The flicker effect: random rectangles and textures at a fixed pace.
#include "effects/effect_flicker.h"

#include <utility>

#include "base/demo_player.h"
#include "effects/effect_drawing.h"
#include "generators/range_generator.h"
#include "patterns/random.h"

namespace Mosa {
namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Ints = Orka::Patterns::CParametrizableAgregation<int>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;

constexpr const char* kTextureParameters[] = {"textureA", "textureB", "textureC", "textureD"};

}  // namespace

CEffectFlicker::CEffectFlicker() {
  for (const char* texture : kTextureParameters) Strings::AddVariable(texture, "null");
  Floats::AddVariable("xa1", 0.1f);
  Floats::AddVariable("ya1", 0.1f);
  Floats::AddVariable("xa2", 0.9f);
  Floats::AddVariable("ya2", 0.9f);
  Floats::AddVariable("xb1", -0.1f);
  Floats::AddVariable("yb1", -0.1f);
  Floats::AddVariable("xb2", 1.1f);
  Floats::AddVariable("yb2", 1.1f);
  Floats::AddVariable("changetime", 0.1f);
  Ints::AddVariable("textures", 2);
}

void CEffectFlicker::Change(float now) {
  lastChange = now;
  // The four edges in this order: bottom, right, top, left.
  rect.bottom = RandomRange(Floats::GetValue("ya2"), Floats::GetValue("yb2"));
  rect.right = RandomRange(Floats::GetValue("xa2"), Floats::GetValue("xb2"));
  rect.top = RandomRange(Floats::GetValue("ya1"), Floats::GetValue("yb1"));
  rect.left = RandomRange(Floats::GetValue("xa1"), Floats::GetValue("xb1"));
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);

  const int count = Ints::GetValue("textures");
  int next = 0;
  if (count > 1) {
    // Some other texture than the one shown; the generator's output is not
    // constant modulo any count above 1, so this ends.
    do {
      next = Orka::Patterns::Rand() % count;
    } while (next == choice);
  }
  if (next >= 0 && next < 4) textureName = Strings::GetValue(kTextureParameters[next]);
  choice = next;
}

void CEffectFlicker::Render(double) {
  const float now = static_cast<float>(GetDemoTime());
  const float changeTime = Floats::GetValue("changetime");
  if (lastChange + changeTime < now || lastChange > now) Change(now);

  BindTexture(textureName);
  DrawOverlay({rect});
}

}  // namespace Mosa
