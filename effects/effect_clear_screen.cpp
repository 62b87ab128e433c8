// The depth clear and its "rand" source.
#include "effects/effect_clear_screen.h"

#include "effects/effect_drawing.h"
#include "patterns/random.h"

namespace Mosa {

CEffectClearScreen::CEffectClearScreen() : randSource_(&CEffectClearScreen::Rand, this) {
  auto& ints = static_cast<CParametrizableAgregation<int>&>(*this);
  ints.AddVariable("R", 0);
  ints.AddVariable("G", 0);
  ints.AddVariable("B", 0);
  // Kept and edited; nothing reads it.
  ints.AddVariable("ZBuffer", 1);
  ints.AddSource("rand", &randSource_);
}

int CEffectClearScreen::Rand() { return Orka::Patterns::Rand() % 256; }

uint32_t CEffectClearScreen::MakeColor(int r, int g, int b) {
  return 0xFF000000u + (static_cast<uint32_t>(r) & 0xFF) * 65536u +
         (static_cast<uint32_t>(g) & 0xFF) * 256u + (static_cast<uint32_t>(b) & 0xFF);
}

void CEffectClearScreen::Render(double) {
  auto& ints = static_cast<CParametrizableAgregation<int>&>(*this);
  // The stored components change every frame; a document saved later holds
  // the last ones.
  for (const char* component : {"R", "G", "B"}) ints.SetValue(component, ints.GetValue("rand"));
  // Read back through the variables: a reference bound to a component wins
  // over the value just stored.
  const uint32_t color = MakeColor(ints.GetValue("R"), ints.GetValue("G"), ints.GetValue("B"));

  Orka::Platform::Device* device = EngineDevice();
  if (!device) return;
  device->Clear(Orka::Platform::kClearZBuffer, color, 1.0f, 0);
}

}  // namespace Mosa
