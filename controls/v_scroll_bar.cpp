// CVScrollBar: slot clicks and drags, the step buttons, and the thumb.
#include "controls/v_scroll_bar.h"

#include <cmath>

#include "controls/control_drawing.h"

namespace Orka::App::Controls {

namespace {

constexpr float kThumbInsetX = 0.005f;
constexpr float kThumbOverhangY = 0.006666667f;
constexpr Platform::Color kThumbColor = 0x00000000;

}  // namespace

CVScrollBar::CVScrollBar(const Zef::CRect& rect)
    : CControl(rect),
      topButton(new CButton(Zef::CRect{rect.left, rect.right, rect.top, rect.top + kButtonHeight},
                            "+")),
      bottomButton(new CButton(
          Zef::CRect{rect.left, rect.right, rect.bottom - kButtonHeight, rect.bottom}, "+")) {
  captured = true;
  topButton->AddHandler(this, kTopId);
  AddChild(topButton);
  bottomButton->AddHandler(this, kBottomId);
  AddChild(bottomButton);
}

void CVScrollBar::SetRange(int newMinPosition, int newMaxPosition) {
  minPosition = newMinPosition;
  maxPosition = newMaxPosition;
}

int CVScrollBar::Compute(float y) const {
  const float span = SlotSpan();
  const double slots = static_cast<double>(maxPosition) + 1.0 - minPosition;
  double offset = 0.0;
  if (span > 0.0f && slots > 0.0) offset = std::trunc((y - SlotTop()) / span * slots);
  // Clamped as a double, so that a pointer far outside the bar cannot
  // overflow the int.
  double p = minPosition + offset;
  if (p < minPosition) p = minPosition;
  if (p > maxPosition) p = maxPosition;
  return static_cast<int>(p);
}

void CVScrollBar::SetPosition(int newPosition) {
  position = newPosition;
  NotifyValue(&position);
}

void CVScrollBar::OnLeftButtonDown(float x, float y) {
  if (!Contains(x, y) || ChildAt(x, y)) return;
  dragging = true;
  SetPosition(Compute(y));
}

void CVScrollBar::OnLeftButtonUp(float /*x*/, float /*y*/) { dragging = false; }

void CVScrollBar::OnMouseMove(float /*x*/, float y) {
  if (dragging) SetPosition(Compute(y));
}

int CVScrollBar::ClampToRange(int p) const {
  // A position set before the range narrowed may lie outside it.
  if (p < minPosition) p = minPosition;
  if (p > maxPosition) p = maxPosition;
  return p;
}

void CVScrollBar::OnControlLeftDown(int id, float /*x*/, float /*y*/) {
  const int from = ClampToRange(position);
  int stepped;
  if (id == kTopId) {
    stepped = from > minPosition ? from - 1 : from;
  } else if (id == kBottomId) {
    stepped = from < maxPosition ? from + 1 : from;
  } else {
    return;
  }
  if (stepped != position) SetPosition(stepped);
}

void CVScrollBar::Draw() {
  CControlWatch self(this);
  CControl::Draw();
  if (self.Released()) return;
  Zef::CZef* engine = Zef::GetEngine();
  const double slots = static_cast<double>(maxPosition) + 1.0 - minPosition;
  if (!engine || slots <= 0.0) return;
  const float h = static_cast<float>(SlotSpan() / slots);
  const float g = SlotTop();
  // The thumb stays in the slot also for a position outside the range.
  const float shown = static_cast<float>(ClampToRange(position) - minPosition);
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(Zef::CRect{left + kThumbInsetX, right - kThumbInsetX,
                                    g + h * shown - kThumbOverhangY,
                                    g + h * (shown + 1.0f) + kThumbOverhangY},
                         kThumbColor);
}

}  // namespace Orka::App::Controls
