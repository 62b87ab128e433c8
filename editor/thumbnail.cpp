// A texture object's thumbnail: its picture and name, clipped to the
// browser.
#include "editor/thumbnail.h"

#include "controls/control_drawing.h"
#include "generators/texture.h"

namespace Mosa {

using Orka::Zef::CRect;

namespace {
// The name is written this far below the picture's rectangle.
constexpr float kNameDrop = 0.025f;
}  // namespace

CThumbnail::CThumbnail() : CControl(CRect{}) {}

void CThumbnail::Draw() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  // Thumbnails scrolled out of the browser are cut off at its edges.
  if (parent) engine->SetClipRect(Orka::App::Bounds(*parent));
  texture = textureObject ? textureObject->Evaluate() : nullptr;
  CControl::Draw();
  // The picture belongs to the texture object's modifiers, which may free
  // or replace it at any time: it is not kept past the drawing.
  texture = nullptr;
  if (textureObject) {
    engine->DrawText(CRect{left, right, top + kNameDrop, bottom + kNameDrop}, textureObject->name,
                     Orka::App::kTextColor);
  }
  engine->SetClipRect(Orka::App::kWholePicture);
}

}  // namespace Mosa
