// CTextBox: the focus on a click, typing and backspace, and the text
// reports.
#include "controls/text_box.h"

#include "controls/control_drawing.h"

namespace Orka::App::Controls {

namespace {
constexpr char kBackspace = 8;
}  // namespace

CTextBox::CTextBox(const Zef::CRect& rect) : CControl(rect) {}

void CTextBox::Draw() {
  CControlWatch self(this);
  CControl::Draw();
  if (self.Released()) return;
  if (Zef::CZef* engine = Zef::GetEngine()) engine->DrawText(Bounds(*this), text, kTextColor);
}

void CTextBox::OnLeftButtonDown(float /*x*/, float /*y*/) { MoveFocus(this); }

void CTextBox::OnChar(int ch) {
  const char character = static_cast<char>(ch & 0xFF);
  std::string edited = text;
  if (character == kBackspace) {
    if (!edited.empty()) edited.pop_back();
  } else {
    edited.push_back(character);
  }
  SetText(edited);
}

void CTextBox::OnTextSet(const std::string& /*text*/) {}

void CTextBox::SetText(const std::string& newText) {
  text = newText;
  CControlWatch self(this);
  // Each handler gets the text as set, even if an earlier one changed it.
  const std::string told = text;
  NotifyHandlers([&](CHandler& handler, int id) { handler.OnControlText(id, told); });
  if (!self.Released()) OnTextSet(told);
}

}  // namespace Orka::App::Controls
