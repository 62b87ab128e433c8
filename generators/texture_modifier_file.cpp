// The image-file texture modifier: reload on a change of file name and
// holding the shared engine texture; the lookup of a file's texture object.
#include "generators/texture_modifier_file.h"

#include <algorithm>

#include "engine/texture.h"
#include "engine/zef.h"
#include "generators/texture.h"

namespace Mosa {

CTextureModifierFile::CTextureModifierFile() {
  CParametrizableAgregation<std::string>::AddVariable("filename", kDefaultFileName);
}

CTextureModifierFile::~CTextureModifierFile() { DiscardTexture(); }

// Gives up this modifier's hold, through the engine while there is one, otherwise directly on the
// texture. The pointer is cleared, so a second call does nothing.
void CTextureModifierFile::DiscardTexture() {
  if (!texture) return;
  if (Orka::Zef::CZef* engine = Orka::Zef::GetEngine()) {
    engine->ReleaseTexture(texture);
  } else {
    texture->Discard();
  }
  texture = nullptr;
}

Orka::Zef::CTexture* CTextureModifierFile::Apply(Orka::Zef::CTexture*) {
  const std::string fileName = CParametrizableAgregation<std::string>::GetValue("filename");
  // Only ever raises the flag: a reload requested from outside stays in force even when the name
  // is the same.
  if (fileName != loadedName) reload = true;
  if (reload) {
    Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
    // Without an engine there is nothing to load from; try again later.
    if (!engine) return texture;
    // The old texture has to be given back before the pointer is overwritten, or its hold could no
    // longer be released.
    DiscardTexture();
    texture = engine->GetTexture(fileName);
    if (texture && !texture->GetDeviceTexture()) texture->OnResetDevice();
    // Cleared whatever the load gave, so a file that fails is not requested again on every Apply,
    // only after a new name or a raised flag.
    reload = false;
    loadedName = fileName;
  }
  return texture;
}

std::vector<std::string> ImageFilesToLoad() {
  std::vector<std::string> files;
  for (const auto& [key, texture] : GetTextureMap()) {
    if (!texture) continue;
    for (const auto& modifier : texture->modifiers) {
      auto* file = dynamic_cast<const CTextureModifierFile*>(modifier.get());
      if (!file) continue;
      const std::string fileName = file->Orka::Patterns::CParametrizableAgregation<std::string>::GetValue("filename");
      // The same test Apply uses to decide on a reload; the two must change together, or this list
      // would no longer match what Apply requests.
      if (!file->reload && fileName == file->loadedName) continue;
      if (Orka::Zef::IsVideoFileName(fileName) || Orka::Zef::FindCachedTexture(fileName)) continue;
      // The search drops repeats and keeps the order in which names are first met.
      if (std::find(files.begin(), files.end(), fileName) == files.end()) files.push_back(fileName);
    }
  }
  return files;
}

CTexture* FindFileTexture(const std::string& fileName) {
  for (const auto& [key, texture] : GetTextureMap()) {
    // A longer stack is passed over even if it starts with this file, since its later steps may
    // alter the picture.
    if (!texture || texture->modifiers.size() != 1) continue;
    const ITextureModifier& only = *texture->modifiers.front();
    if (only.GetClassName() == CTextureModifierFile::kClassName &&
        only.Orka::Patterns::CParametrizableAgregation<std::string>::GetValue("filename") ==
            fileName)
      return texture;
  }
  return nullptr;
}

}  // namespace Mosa
