// The engine's device, texture binding by name and overlay rectangles.
#include "effects/effect_drawing.h"

#include "generators/texture.h"

namespace Mosa {

namespace Platform = Orka::Platform;

// Small helpers that look the engine up on each call and do nothing without it, so effects can
// call them before the engine is ready.
Platform::Device* EngineDevice() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  return engine ? engine->GetDevice() : nullptr;
}

void BindTexture(const std::string& name) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  engine->SetTexture(FindTexture(name)->Evaluate());
}

void DrawOverlay(std::initializer_list<Orka::Zef::CRect> rects) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  Platform::Device* device = EngineDevice();
  if (!device) return;
  // The earlier depth states are not saved: a caller that had turned depth off finds it on
  // afterwards.
  device->SetRenderState(Platform::RenderState::kZEnable, 0);
  device->SetRenderState(Platform::RenderState::kZWriteEnable, 0);
  // The engine needs no check of its own, since a device can only have come from one.
  for (const Orka::Zef::CRect& rect : rects) engine->DrawScreenRect(rect, kOverlayColor);
  device->SetRenderState(Platform::RenderState::kZEnable, 1);
  device->SetRenderState(Platform::RenderState::kZWriteEnable, 1);
}

}  // namespace Mosa
