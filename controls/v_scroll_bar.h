// CVScrollBar: a vertical bar over the whole positions minPosition to
// maxPosition, with a "+" button at each end and a slot between them. A
// click in the slot sets the position there and starts a drag; the top
// button steps the position up by one, the bottom button down by one. The
// bar captures the mouse, so it hears the release wherever the pointer is.
// Every change is reported through NotifyValue with a pointer to the int
// position.
#pragma once

#include "controls/button.h"
#include "controls/control.h"
#include "controls/handler.h"

namespace Orka::App::Controls {

class CVScrollBar : public CControl, public CHandler {
 public:
  // Ids under which the bar listens to its buttons.
  static constexpr int kTopId = 0;
  static constexpr int kBottomId = 1;
  // Height of each end button.
  static constexpr float kButtonHeight = 0.04f;

  explicit CVScrollBar(const Zef::CRect& rect);

  // The base drawing (frame, inner area, buttons), then the thumb.
  void Draw() override;
  // In the slot (inside the bar, not on a button): starts dragging, sets
  // the position at y and reports it.
  void OnLeftButtonDown(float x, float y) override;
  void OnLeftButtonUp(float x, float y) override;
  // While dragging: sets the position at y and reports it.
  void OnMouseMove(float x, float y) override;

  // The buttons step the position by one within the range and report it.
  void OnControlLeftDown(int id, float x, float y) override;

  // Stores the range; the position is left as it is.
  void SetRange(int minPosition, int maxPosition);
  // The position for the pointer at y: the slot is cut into one equal part
  // per position, top to bottom; points above or below it give the ends.
  int Compute(float y) const;

  int position = 50;
  int maxPosition = 100;
  int minPosition = 0;
  CButton* topButton;     // owned as a child
  CButton* bottomButton;  // owned as a child
  bool dragging = false;

 protected:
  ~CVScrollBar() override = default;

 private:
  void SetPosition(int newPosition);
  // p within [minPosition, maxPosition] (maxPosition for an empty range).
  int ClampToRange(int p) const;
  float SlotTop() const { return top + kButtonHeight; }
  float SlotSpan() const { return (bottom - kButtonHeight) - SlotTop(); }
};

}  // namespace Orka::App::Controls
