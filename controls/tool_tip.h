// CToolTip: the whole text of a row or caption that its control cuts. Lists,
// text boxes and buttons draw their text centred in their rectangle, so a
// text wider than that loses both ends; while the pointer rests on such a
// text, the tip shows it whole in a box beside the pointer, drawn over the
// controls. The tip is no control: it takes no pointer events, never the
// focus, and sits in no control list.
#pragma once

#include <string>

#include "engine/zef.h"

namespace Orka::App {

class CControl;

class CToolTip {
 public:
  static constexpr float kHeight = 0.024f;
  static constexpr float kPadding = 0.006f;
  // The box's corner from the pointer: right of it and below the cursor.
  static constexpr float kOffsetX = 0.008f;
  static constexpr float kOffsetY = 0.022f;

  // The text control shows at (x, y) when its rectangle cuts it, else empty:
  // for a list, the row under the pointer (not on its scroll bar); for a text
  // box or a button, its text.
  static std::string CutTextAt(CControl& control, float x, float y);

  // Looks at the visible controls under the pointer; the last one in the
  // control list whose text is cut there gives the tip, otherwise none shows.
  void Follow(float x, float y);
  // Shows text with the box's corner at the point (for owners that know
  // what to show themselves).
  void Show(const std::string& text, float x, float y);
  void Hide() { text_.clear(); }

  const std::string& Text() const { return text_; }
  // The box of the tip shown now: beside the point, as wide as the text,
  // moved left and up to stay inside the picture.
  Zef::CRect Box() const;
  // Draws the box and its text over what is drawn, in the toolkit's drawing
  // state; nothing when no tip shows.
  void Draw() const;

 private:
  std::string text_;
  float x_ = 0.0f, y_ = 0.0f;
};

}  // namespace Orka::App
