// CTextBox: a one-line text field. A click gives it the focus; typed
// characters are appended, backspace removes the last one, and every change
// (also a backspace on an empty text) is reported to the handlers through
// OnControlText. Delete clears the text.
#pragma once

#include <string>

#include "controls/control.h"

namespace Orka::App::Controls {

class CTextBox : public CControl {
 public:
  explicit CTextBox(const Zef::CRect& rect);

  // The base drawing, then the text centred in black.
  void Draw() override;
  // Takes the focus by the focus rule; the handlers are not told.
  void OnLeftButtonDown(float x, float y) override;
  // ch is a character code: 8 (backspace) removes the last character, a
  // control character (C0, DEL, C1) is ignored, anything else is appended
  // in UTF-8; then SetText, also when nothing changed.
  void OnChar(int ch) override;
  // The Delete key clears the whole text (SetText("")): a box holds one
  // line with no cursor, so this replaces a row of backspaces when a new
  // name is typed. Other keys: nothing.
  void OnKeyDown(int key) override;
  // Whether code is a control character other than backspace.
  static bool IsControlCharacter(int code);
  // A hook SetText calls last, with the new text; nothing here.
  virtual void OnTextSet(const std::string& text);

  // Stores text, tells every handler (OnControlText, a copy each), then
  // calls OnTextSet.
  void SetText(const std::string& text);

  std::string text = "NULL TEXT";

 protected:
  ~CTextBox() override = default;
};

}  // namespace Orka::App::Controls
