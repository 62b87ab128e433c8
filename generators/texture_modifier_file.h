// Mosa::CTextureModifierFile: the texture of an image file, named by its
// string parameter "filename". The file is requested from the engine's
// texture cache when the name changes (and on the first Apply); between
// changes the same texture is handed out. The modifier is one holder of
// that shared texture and gives it back when it moves to another file or
// goes away.
#pragma once

#include <string>
#include <vector>

#include "generators/texture_modifier.h"

namespace Mosa {

class CTextureModifierFile : public CTextureModifier<CTextureModifierFile> {
 public:
  static constexpr const char* kClassName = "Mosa::CTextureModifierFile";
  static constexpr const char* kDefaultFileName = "Invierno.jpg";

  CTextureModifierFile();
  ~CTextureModifierFile() override;

  // The file's texture (loaded on request when it has no device texture
  // yet); input is ignored. A file that does not load still gives a
  // texture object, which draws untextured. Null only without an engine.
  Orka::Zef::CTexture* Apply(Orka::Zef::CTexture* input) override;

  bool reload = true;
  std::string loadedName;                  // file name of the held texture
  Orka::Zef::CTexture* texture = nullptr;  // held; shared through the cache

 private:
  void DiscardTexture();
};

class CTexture;

// The texture object of the texture map made from fileName alone: its
// stack is one file modifier whose "filename" is fileName. Null when there
// is none. Imports look here first, so that a file gets one texture object.
CTexture* FindFileTexture(const std::string& fileName);

// The image files the file modifiers of the texture map are to load on
// their next Apply: each once, without video files (those play, they are
// not decoded whole) and without files the engine holds already.
std::vector<std::string> ImageFilesToLoad();

}  // namespace Mosa
