// Mosa::ITextureModifier, one step of a texture object's stack: it makes a
// texture from nothing (an image file, a procedural pattern) or passes on
// the one it receives. CTextureModifier<T> gives each concrete kind its
// registered class name, which documents store and builders look up.
#pragma once

#include <string>

#include "base/modifier.h"
#include "patterns/auto_registered_factory.h"

namespace Orka::Zef {
class CTexture;
}

namespace Mosa {

class ITextureModifier : public CModifier,
                         public Orka::Patterns::IAutoRegisteredFactory<ITextureModifier> {
 public:
  ITextureModifier() = default;

  // The texture this step hands on, given the previous step's result (or
  // the object's base for the first step). Null means no texture. The
  // modifier does not own what it returns unless its kind says so.
  virtual Orka::Zef::CTexture* Apply(Orka::Zef::CTexture* input) = 0;
};

template <class T>
class CTextureModifier : public Orka::Patterns::CAutoRegisteredFactory<ITextureModifier, T> {};

}  // namespace Mosa
