// Mosa::CTexture, the texture object: a named stack of texture modifiers
// whose last result is the engine texture that effects bind. Also the
// global texture list (every texture object, in order of construction), the
// default texture object "tex0" that stands for "no texture", the lookup by
// name the effects use, and the texture map through which the demo holds
// its texture objects.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "generators/texture_modifier.h"

namespace Orka::Zef {
class CTexture;
}

namespace Mosa {

class CTexture {
 public:
  // Named "tex" followed by the length of the global texture list before
  // it joins the list (the default texture object is always made first, so
  // the first other object is "tex1"). Readers rename it afterwards.
  CTexture();
  // Leaves the global texture list and the texture-map entries naming it;
  // its modifiers go with it.
  ~CTexture();
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  // Runs the stack from base: each modifier gets the previous result.
  // Nothing is cached; an empty stack gives base (null).
  Orka::Zef::CTexture* Evaluate();

  // Appends a modifier to the end of the stack and takes ownership; null is
  // ignored.
  void AddModifier(ITextureModifier* modifier);

  std::string name;                                          // instance name
  std::vector<std::unique_ptr<ITextureModifier>> modifiers;  // first applied first
  Orka::Zef::CTexture* base = nullptr;  // input of the first modifier; nothing sets it

 private:
  struct DefaultTag {};
  explicit CTexture(DefaultTag);
  void Enrol();
  friend CTexture& GetDefaultTexture();
};

// Every texture object alive, in order of construction.
const std::vector<CTexture*>& GetTextureList();

// The texture object made before any other ("tex0"), with an empty stack;
// it lives until the process ends.
CTexture& GetDefaultTexture();

// The first texture object in the global list whose name is exactly name;
// the default texture object when there is none. Never null.
CTexture* FindTexture(const std::string& name);

// Texture objects of the demo by instance name, in key order. An insertion
// never replaces an existing key; the map does not own the objects.
std::map<std::string, CTexture*>& GetTextureMap();

}  // namespace Mosa
