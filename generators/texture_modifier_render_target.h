// Mosa::CTextureModifierRenderTarget: a step meant to hand out a render
// target. Nothing sets its target, so it yields no texture, and what
// follows it in a stack starts from null. It has no parameters.
#pragma once

#include "generators/texture_modifier.h"

namespace Mosa {

class CTextureModifierRenderTarget : public CTextureModifier<CTextureModifierRenderTarget> {
 public:
  static constexpr const char* kClassName = "Mosa::CTextureModifierRenderTarget";

  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture*) override { return renderTarget; }

  Orka::Zef::CTexture* renderTarget = nullptr;  // never set
};

}  // namespace Mosa
