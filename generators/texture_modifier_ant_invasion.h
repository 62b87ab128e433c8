// Mosa::CTextureModifierAntInvasion: a pass-through step that hands on the
// texture it receives. It has no parameters.
#pragma once

#include "generators/texture_modifier.h"

namespace Mosa {

class CTextureModifierAntInvasion : public CTextureModifier<CTextureModifierAntInvasion> {
 public:
  static constexpr const char* kClassName = "Mosa::CTextureModifierAntInvasion";

  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture* input) override { return input; }
};

}  // namespace Mosa
