// Binding a texture object by name.
#include "effects/texture_binding.h"

#include "engine/zef.h"
#include "generators/texture.h"

namespace Mosa {

void BindTexture(const std::string& name) {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  engine->SetTexture(FindTexture(name)->Evaluate());
}

}  // namespace Mosa
