// Mosa::CTexture, the texture object: a named stack of texture modifiers
// whose last result is the engine texture that effects bind, and the
// process-wide texture map the demo owns its texture objects through.
//
// To be completed with the texture modifiers: for now a texture object has
// no modifier stack, so its evaluation is its base texture (null).
#pragma once

#include <map>
#include <string>

namespace Orka::Zef {
class CTexture;
}

namespace Mosa {

class CTexture {
 public:
  std::string name;                     // instance name
  Orka::Zef::CTexture* base = nullptr;  // input of the first modifier

  // Runs the modifier stack from base; nothing is cached.
  Orka::Zef::CTexture* Evaluate() { return base; }
};

// Texture objects of the demo by instance name, in key order. An insertion
// never replaces an existing key.
inline std::map<std::string, CTexture*>& GetTextureMap() {
  static std::map<std::string, CTexture*> textures;
  return textures;
}

}  // namespace Mosa
