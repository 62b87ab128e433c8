// CTextBox: the focus on a click, typing and backspace, and the text
// reports.
#include "controls/text_box.h"

#include "controls/control_drawing.h"
#include "platform/window_message.h"

namespace Orka::App::Controls {

namespace {

constexpr int kBackspace = 8;

// Appends the character code as UTF-8, the encoding the engine's text
// draws; codes that are no character (surrogates, beyond U+10FFFF,
// negative) append nothing.
void AppendCharacter(std::string* text, int code) {
  const auto byte = [&](int value) { text->push_back(static_cast<char>(value)); };
  if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | code >> 6);
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | code >> 12);
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | code >> 18);
    byte(0x80 | (code >> 12 & 0x3F));
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

// Removes the last character: its UTF-8 continuation bytes and the byte
// that leads them.
void RemoveLastCharacter(std::string* text) {
  const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  while (!text->empty() && continuation(text->back())) text->pop_back();
  if (!text->empty()) text->pop_back();
}

}  // namespace

bool CTextBox::IsControlCharacter(int code) {
  return code != kBackspace && ((code >= 0 && code < 0x20) || (code >= 0x7F && code < 0xA0));
}

CTextBox::CTextBox(const Zef::CRect& rect) : CControl(rect) {}

void CTextBox::Draw() {
  CControlWatch self(this);
  CControl::Draw();
  if (self.Released()) return;
  if (Zef::CZef* engine = Zef::GetEngine()) engine->DrawText(Bounds(*this), text, kTextColor);
}

void CTextBox::OnLeftButtonDown(float /*x*/, float /*y*/) { MoveFocus(this); }

void CTextBox::OnChar(int ch) {
  // Return, Tab, Escape and the other control characters end or leave the
  // typing; they never become part of a value (a file name with a carriage
  // return in it names no file).
  if (IsControlCharacter(ch)) return;
  std::string edited = text;
  if (ch == kBackspace) {
    RemoveLastCharacter(&edited);
  } else {
    AppendCharacter(&edited, ch);
  }
  SetText(edited);
}

void CTextBox::OnKeyDown(int key) {
  if (key == Platform::VK::kDelete) SetText("");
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
