// CHScrollBar: a horizontal bar over a range of doubles, with a "<" and a ">"
// button at its ends and a track between them. The buttons step the value by
// step within [min, max]; a click in the track sets the value there and
// starts a drag that follows the pointer (also past the track's ends) until
// a left-button-up reaches the bar. Every change is reported through
// NotifyValue with a pointer to the value's fraction of the range.
//
// The bar does not capture the mouse: a release outside it leaves it
// dragging, and the next movement over it moves the value.
#pragma once

#include "controls/control.h"
#include "controls/handler.h"

namespace Orka::App::Controls {

class CHScrollBar : public CControl, public CHandler {
 public:
  // Ids under which the bar listens to its buttons.
  static constexpr int kLessId = 0;
  static constexpr int kMoreId = 1;

  CHScrollBar(const Zef::CRect& rect, double min, double max, double step);

  // The base drawing (frame, inner area, buttons), then the thumb.
  void Draw() override;
  // In the track: sets the value at x, reports it and starts dragging. The
  // bar's own handlers are not told of the click.
  void OnLeftButtonDown(float x, float y) override;
  void OnLeftButtonUp(float x, float y) override;
  // While dragging: sets the value at x, unclamped, and reports it.
  void OnMouseMove(float x, float y) override;

  // The buttons: "<" steps down to min, ">" steps up to max; then the value
  // is reported.
  void OnControlLeftDown(int id, float x, float y) override;

  // Where the value lies in the range: 0 at min, 1 at max (0 for an empty
  // range).
  double Fraction() const;

  double min, max, step;
  double value;
  bool dragging = false;
  float trackLeft, trackRight, trackTop, trackBottom;

 protected:
  ~CHScrollBar() override = default;

 private:
  // Sets the value for the pointer at x and reports the fraction.
  void SetValueAt(float x);
  void ReportFraction();
};

}  // namespace Orka::App::Controls
