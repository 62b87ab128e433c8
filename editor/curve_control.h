// Mosa::CCurveControl: the area where the keys of one curve are placed and
// dragged. Key (u, v, 0) sits at u of the width from the left edge and v of
// the height from the top. Hovering near a key picks it (drawn red); a press
// on a picked key drags it (the control captures the mouse until the
// release); a press elsewhere appends a key there; a right click on a key,
// or Delete while the control has the focus, removes the picked key. The
// keys are joined in their order, which is the path the curve travels; the
// point it is at, at the demo time, is marked on that path, and a line at
// the top says the curve's scale, span and value now.
#pragma once

#include <string>

#include "controls/control.h"
#include "engine/zef.h"

namespace Mosa {

class CCurve;

class CCurveControl : public Orka::App::CControl {
 public:
  // Half the size of a key's square, and the hover distance that picks it.
  static constexpr float kKeyHalfWidth = 0.0025f;
  static constexpr float kKeyHalfHeight = 0.0033333f;
  static constexpr float kPickDistanceX = 0.005f;
  static constexpr float kPickDistanceY = 0.006666667f;
  // Half the size of the mark of the curve's point at the demo time.
  static constexpr float kNowHalfWidth = 0.005f;
  static constexpr float kNowHalfHeight = 0.006666667f;

  explicit CCurveControl(const Orka::Zef::CRect& rect);

  // The base drawing; with a curve, its value path, the keys joined by
  // lines and the picked key in red.
  void Draw() override;
  // On a picked key: starts dragging it. Elsewhere: appends a key.
  void OnLeftButtonDown(float x, float y) override;
  void OnLeftButtonUp(float x, float y) override;
  // Dragging: the picked key follows the pointer (kept inside the control).
  // Otherwise: picks the first key near the pointer, or none.
  void OnMouseMove(float x, float y) override;
  // On a key: removes it.
  void OnRightButtonDown(float x, float y) override;
  // Delete removes the picked key.
  void OnKeyDown(int key) override;

  // Shows another curve (null: none); no key is picked.
  void SetCurve(CCurve* shown);
  // The square drawn around key (u, v) in the control.
  Orka::Zef::CRect KeyBox(float u, float v) const;
  // The line of text over the keys: scale, span, and the time and value now.
  std::string StatusText(double time) const;

  CCurve* curve = nullptr;  // not owned
  int pickedKey = -1;       // index of the key under the pointer, -1 for none
  bool dragging = false;

 protected:
  ~CCurveControl() override = default;

 private:
  void DrawNowMark(double time);
  bool HasPickedKey() const;
  // The first key near (x, y), or -1.
  int KeyAt(float x, float y) const;
  void RemovePickedKey();
};

}  // namespace Mosa
