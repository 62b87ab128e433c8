// Mosa::CCurveEditor: the curve editor. It lists the curves of the curve
// map, creates curves under the name typed in its name box ("New Curve"),
// removes the picked one ("Delete Curve"), and shows the curve picked in the
// list in its curve control, where its keys are placed and dragged.
#pragma once

#include <functional>

#include "controls/control.h"
#include "controls/handler.h"

namespace Orka::App::Controls {
class CButton;
class CList;
class CTextBox;
}  // namespace Orka::App::Controls

namespace Mosa {

class CCurve;
class CCurveControl;

class CCurveEditor : public Orka::App::CControl, public Orka::App::CHandler {
 public:
  // Ids under which the editor listens to its children.
  static constexpr int kNewCurveId = 0;
  static constexpr int kCurveListId = 1;
  static constexpr int kDeleteCurveId = 2;

  explicit CCurveEditor(const Orka::Zef::CRect& rect);

  // "New Curve": a curve named by the name box, entered in the curve map
  // and the object registry (nothing when the name is taken); "Delete
  // Curve": the shown curve leaves the curve map and the object registry.
  // Both refresh the list.
  void OnControlLeftDown(int id, float x, float y) override;
  // A row of the list: its curve is shown in the curve control (none when
  // the name is not in the curve map).
  void OnControlSelect(int id, int index) override;

  // One row per curve-map entry, in key order.
  void RefreshCurveList();

  Orka::App::Controls::CList* curveList;             // owned as a child
  CCurveControl* curveControl;                       // owned as a child
  Orka::App::Controls::CTextBox* nameBox;            // "MyCurve", owned as a child
  Orka::App::Controls::CButton* newCurveButton;      // owned as a child
  Orka::App::Controls::CButton* deleteCurveButton;   // owned as a child
  // Called after the curve control shows another curve (or none), so that
  // whoever shows the curve's values elsewhere can follow.
  std::function<void()> onShownCurveChanged;

 protected:
  ~CCurveEditor() override = default;

 private:
  void NewCurve();
  void DeleteCurve();
  void ShowCurve(CCurve* curve);
};

}  // namespace Mosa
