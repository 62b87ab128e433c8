// Texture objects: construction and naming, the global texture list with
// its default object, lookup by name, evaluation of the stack, and the
// texture map.
#include "generators/texture.h"

#include <algorithm>
#include <iterator>

namespace Mosa {
namespace {

// Never destroyed: texture objects that outlive static destruction (the
// default one among them) can still leave them.
std::vector<CTexture*>& MutableTextureList() {
  static auto* list = new std::vector<CTexture*>;
  return *list;
}

// The default texture object, made at process start so that it is the
// first on the list whatever else static initialisation does.
[[maybe_unused]] const CTexture* const kDefaultAtStart = &GetDefaultTexture();

}  // namespace

CTexture::CTexture() {
  GetDefaultTexture();
  Enrol();
}

CTexture::CTexture(DefaultTag) { Enrol(); }

void CTexture::Enrol() {
  std::vector<CTexture*>& list = MutableTextureList();
  name = "tex" + std::to_string(list.size());
  list.push_back(this);
}

CTexture::~CTexture() {
  std::erase(MutableTextureList(), this);
  std::erase_if(GetTextureMap(), [this](const auto& entry) { return entry.second == this; });
}

Orka::Zef::CTexture* CTexture::Evaluate() {
  Orka::Zef::CTexture* result = base;
  for (const auto& modifier : modifiers) result = modifier->Apply(result);
  return result;
}

void CTexture::AddModifier(ITextureModifier* modifier) {
  if (modifier) modifiers.emplace_back(modifier);
}

const std::vector<CTexture*>& GetTextureList() { return MutableTextureList(); }

CTexture& GetDefaultTexture() {
  static CTexture defaultTexture{CTexture::DefaultTag{}};
  return defaultTexture;
}

CTexture* FindTexture(const std::string& name) {
  CTexture& fallback = GetDefaultTexture();
  for (CTexture* texture : MutableTextureList()) {
    if (texture->name == name) return texture;
  }
  return &fallback;
}

std::map<std::string, CTexture*>& GetTextureMap() {
  static auto* textures = new std::map<std::string, CTexture*>;
  return *textures;
}

}  // namespace Mosa
