// Mosa::CThumbnail: a small picture of one texture object in the image
// browser, with the texture object's name under it. It is clipped to the
// browser, so thumbnails scrolled out of it are not drawn there.
#pragma once

#include "controls/control.h"

namespace Mosa {

class CTexture;

class CThumbnail : public Orka::App::CControl {
 public:
  // An empty rectangle; the browser places it. Builders make thumbnails
  // without arguments.
  CThumbnail();

  // Clipped to the parent: the base drawing with the texture object's
  // current picture as the texture, then the object's name under it.
  void Draw() override;

  CTexture* textureObject = nullptr;  // not owned

 protected:
  ~CThumbnail() override = default;
};

}  // namespace Mosa
