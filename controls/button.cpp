// CButton: frame, grey face and caption.
#include "controls/button.h"

#include "controls/control_drawing.h"

namespace Orka::App::Controls {

// Painting goes from back to front: frame, face, then caption. The texture is cleared first so
// that neither rectangle picks up one left by an earlier draw; without an engine nothing is drawn.
CButton::CButton(const Zef::CRect& rect) : CControl(rect) {}

CButton::CButton(const Zef::CRect& rect, std::string caption)
    : CControl(rect), text(std::move(caption)) {}

void CButton::Draw() {
  Zef::CZef* engine = Zef::GetEngine();
  if (!engine) return;
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(FrameRect(*this), kButtonFrameColor);
  engine->DrawScreenRect(InnerRect(*this), kButtonFaceColor);
  engine->DrawText(Bounds(*this), text, kTextColor);
}

}  // namespace Orka::App::Controls
