// CToolTip: finding the cut text under the pointer, placing and drawing the
// box.
#include "controls/tool_tip.h"

#include <algorithm>

#include "controls/button.h"
#include "controls/control.h"
#include "controls/control_drawing.h"
#include "controls/list.h"
#include "controls/text_box.h"

namespace Orka::App {

namespace {

constexpr Platform::Color kTipFaceColor = 0x00FFFFE1;

// Whether text drawn centred in rect loses its ends.
bool IsCut(const std::string& text, const Zef::CRect& rect) {
  const Zef::CZef* engine = Zef::GetEngine();
  if (!engine || text.empty()) return false;
  return engine->MeasureText(text) > rect.right - rect.left;
}

}  // namespace

std::string CToolTip::CutTextAt(CControl& control, float x, float y) {
  if (!control.visible || !control.Contains(x, y)) return {};
  if (auto* list = dynamic_cast<Controls::CList*>(&control)) {
    if (list->ChildAt(x, y)) return {};
    const int row = list->RowAt(y);
    if (row < 0) return {};
    const Zef::CRect rect = list->RowRect(row);
    // Rows below the list's bottom are not drawn.
    if (rect.top >= list->bottom) return {};
    const std::string& text = list->items[static_cast<size_t>(row)].text;
    return IsCut(text, rect) ? text : std::string();
  }
  if (auto* box = dynamic_cast<Controls::CTextBox*>(&control)) {
    return IsCut(box->text, Bounds(*box)) ? box->text : std::string();
  }
  if (auto* button = dynamic_cast<Controls::CButton*>(&control)) {
    return IsCut(button->text, Bounds(*button)) ? button->text : std::string();
  }
  return {};
}

void CToolTip::Follow(float x, float y) {
  std::string found;
  GetControlList().ForEach([&](CControl* control) {
    std::string text = CutTextAt(*control, x, y);
    if (!text.empty()) found = std::move(text);
  });
  if (found.empty()) {
    Hide();
    return;
  }
  Show(found, x, y);
}

void CToolTip::Show(const std::string& text, float x, float y) {
  text_ = text;
  x_ = x;
  y_ = y;
}

Zef::CRect CToolTip::Box() const {
  const Zef::CZef* engine = Zef::GetEngine();
  const float textWidth = engine ? engine->MeasureText(text_) : 0.0f;
  const float width = std::min(1.0f, textWidth + 2.0f * kPadding);
  float left = x_ + kOffsetX, top = y_ + kOffsetY;
  left = std::max(0.0f, std::min(left, 1.0f - width));
  // Near the bottom the box goes above the pointer instead.
  if (top + kHeight > 1.0f) top = std::max(0.0f, y_ - kHeight - 0.004f);
  return Zef::CRect{left, left + width, top, top + kHeight};
}

void CToolTip::Draw() const {
  Zef::CZef* engine = Zef::GetEngine();
  if (text_.empty() || !engine || !engine->GetDevice()) return;
  CControlDrawingScope scope;
  const Zef::CRect box = Box();
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(box, kFrameColor);
  engine->DrawScreenRect(Inset(box, kFrameInsetX, kFrameInsetY), kTipFaceColor);
  engine->DrawText(box, text_, kTextColor);
}

}  // namespace Orka::App
