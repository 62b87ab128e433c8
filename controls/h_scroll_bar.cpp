// CHScrollBar: end buttons, track clicks and drags, and the thumb.
#include "controls/h_scroll_bar.h"

#include "controls/button.h"
#include "controls/control_drawing.h"

namespace Orka::App::Controls {

namespace {

constexpr float kTrackInsetY = 0.01f;
constexpr float kThumbHalfWidth = 0.01f;
constexpr Platform::Color kThumbColor = 0xFF000000;

}  // namespace

CHScrollBar::CHScrollBar(const Zef::CRect& rect, double min, double max, double step)
    : CControl(rect), min(min), max(max), step(step), value(min) {
  // The end buttons are square on a 4:3 picture.
  const float c = 0.75f * (rect.bottom - rect.top);
  // For a rect from 0.2 to 0.8 across and 0.5 to 0.54 down, c is 0.03 and the track runs from 0.23
  // to 0.77.
  trackLeft = rect.left + c;
  trackRight = rect.right - c;
  trackTop = rect.top + kTrackInsetY;
  trackBottom = rect.bottom - kTrackInsetY;

  CButton* less = new CButton(Zef::CRect{rect.left, rect.left + c, rect.top, rect.bottom}, "<");
  // Presses on the button come back to OnControlLeftDown under this id.
  less->AddHandler(this, kLessId);
  AddChild(less);
  CButton* more = new CButton(Zef::CRect{rect.right - c, rect.right, rect.top, rect.bottom}, ">");
  more->AddHandler(this, kMoreId);
  AddChild(more);
}

double CHScrollBar::Fraction() const {
  const double range = max - min;
  // With min 10, max 20 and value 12.5 this gives 0.25. A value dragged past an end gives a result
  // outside 0 to 1.
  return range != 0.0 ? (value - min) / range : 0.0;
}

void CHScrollBar::ReportFraction() {
  // A local double, so the pointer handed to the handlers is good only during the call.
  double fraction = Fraction();
  NotifyValue(&fraction);
}

void CHScrollBar::SetValueAt(float x) {
  const float width = trackRight - trackLeft;
  // Not clamped: on a track from 0.2 to 0.8, x = 0.95 gives 1.25. A track without width gives min.
  const double along = width != 0.0f ? static_cast<double>(x - trackLeft) / width : 0.0;
  value = min + (max - min) * along;
  ReportFraction();
}

void CHScrollBar::OnControlLeftDown(int id, float /*x*/, float /*y*/) {
  if (id == kLessId) {
    value -= step;
    if (value < min) value = min;
  } else if (id == kMoreId) {
    value += step;
    if (value > max) value = max;
  } else {
    return;
  }
  // Also reached when the value was already at the end and did not move.
  ReportFraction();
}

void CHScrollBar::OnLeftButtonDown(float x, float y) {
  if (!(trackLeft <= x && x < trackRight && trackTop <= y && y < trackBottom)) return;
  // SetValueAt calls the handlers, and one of them may release the bar; dragging must not be
  // written then.
  CControlWatch self(this);
  SetValueAt(x);
  if (!self.Released()) dragging = true;
}

void CHScrollBar::OnLeftButtonUp(float /*x*/, float /*y*/) { dragging = false; }

void CHScrollBar::OnMouseMove(float x, float /*y*/) {
  if (dragging) SetValueAt(x);
}

void CHScrollBar::Draw() {
  CControlWatch self(this);
  CControl::Draw();
  if (self.Released()) return;
  Zef::CZef* engine = Zef::GetEngine();
  if (!engine) return;
  const float x = trackLeft + static_cast<float>(Fraction()) * (trackRight - trackLeft);
  // The base drawing may leave a texture current, and the thumb is a plain colour.
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(
      Zef::CRect{x - kThumbHalfWidth, x + kThumbHalfWidth, trackTop, trackBottom}, kThumbColor);
}

}  // namespace Orka::App::Controls
