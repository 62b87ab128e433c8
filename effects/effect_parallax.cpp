// The parallax effect: a scrolling texture.
#include "effects/effect_parallax.h"

#include <cmath>
#include <string>

#include "effects/texture_binding.h"
#include "platform/device.h"

namespace Mosa {
namespace {

using Floats = Orka::Patterns::CParametrizableAgregation<float>;
using Strings = Orka::Patterns::CParametrizableAgregation<std::string>;
namespace Platform = Orka::Platform;

constexpr Platform::Color kWhite = 0x00FFFFFF;

}  // namespace

CEffectParallax::CEffectParallax() {
  Floats::AddVariable("speed", 1.0f);
  Strings::AddVariable("textureID", "null");
}

CEffectParallax::Copies CEffectParallax::CopiesAt(double t, float speed) {
  const float p = static_cast<float>(t) * speed;
  const float f = p - std::trunc(p);
  return Copies{{f - 1.0f, f, 0.0f, 1.0f}, {f, f + 1.0f, 0.0f, 1.0f}};
}

void CEffectParallax::Render(double localTime) {
  BindTexture(Strings::GetValue("textureID"));
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!device) return;
  device->SetRenderState(Platform::RenderState::kZEnable, 0);
  device->SetRenderState(Platform::RenderState::kZWriteEnable, 0);
  const Copies copies = CopiesAt(localTime, Floats::GetValue("speed"));
  engine->DrawScreenRect(copies.first, kWhite);
  engine->DrawScreenRect(copies.second, kWhite);
  device->SetRenderState(Platform::RenderState::kZEnable, 1);
  device->SetRenderState(Platform::RenderState::kZWriteEnable, 1);
}

}  // namespace Mosa
