// Mosa::CParameterDrag: changing a numeric parameter by dragging its row of
// the parameter list sideways. A press on the row of a plain float, int or
// vector parameter arms the drag; once the pointer has moved kThreshold
// sideways the value follows the pointer, each picture pixel (of a picture
// 1024 wide) one step of the parameter's kind, a tenth of it with Shift held
// and ten of it with Ctrl held. The release ends the drag; the owner records
// a drag that changed the value as one undo step. A vector row drags the
// component under the pointer, or all three when the press is outside the
// brackets. References and computed parameters are not dragged (their value
// is not their own). While the pointer is over a row it can drag, and all
// through a drag, the cursor shows a sideways arrow.
#pragma once

#include <string>

#include "engine/zef.h"

namespace Orka::App::Controls {
class CList;
}
namespace Orka::Patterns {
class IVariableDescription;
}

namespace Mosa {

class CParameterDrag {
 public:
  // Sideways movement (picture units) before a press becomes a drag, so a
  // plain click only picks the row.
  static constexpr float kThreshold = 0.004f;
  // Picture pixels per picture unit the steps are counted in.
  static constexpr double kPixelsPerUnit = 1024.0;
  // Steps per pixel.
  static constexpr double kFloatStep = 0.01;
  static constexpr double kIntStep = 0.25;
  static constexpr double kFineFactor = 0.1;     // Shift
  static constexpr double kCoarseFactor = 10.0;  // Ctrl
  static constexpr int kAllComponents = -1;

  // Whether variable is a plain (no reference, no source) float, int or
  // vector.
  static bool IsDraggable(const Orka::Patterns::IVariableDescription* variable);
  // The step per pixel of variable's kind with the keys held; 0 for a
  // variable that is not dragged.
  static double StepPerPixel(const Orka::Patterns::IVariableDescription* variable, bool fine,
                             bool coarse);
  // Which vector component the text "name = [x,y,z]", drawn centred in row,
  // shows at x: 0, 1 or 2, or kAllComponents outside the brackets.
  static int ComponentAt(const std::string& rowText, const Orka::Zef::CRect& row, float x);
  // The draggable variable of list's row at (x, y); null when there is none
  // (no row, the scroll bar, a variable that is not dragged).
  static Orka::Patterns::IVariableDescription* DraggableAt(Orka::App::Controls::CList& list,
                                                           float x, float y);

  // A press at (x, y) on list: arms the drag on a draggable row. Returns
  // whether it did.
  bool Press(Orka::App::Controls::CList& list, float x, float y);
  // The pointer moved to (x, y) (list: the parameter list, for the cursor
  // over its rows; may be null). While armed and past the threshold, the
  // value follows. Returns whether the value changed.
  bool Move(Orka::App::Controls::CList* list, float x, float y, bool fine, bool coarse);
  // The button went up: ends the drag. Returns whether the drag changed the
  // value.
  bool Release();
  // Forgets the drag without a word (the variable may be gone: a document
  // load, an undo).
  void Cancel();

  bool Armed() const { return variable_ != nullptr; }
  bool Dragging() const { return dragging_; }
  Orka::Patterns::IVariableDescription* Variable() const { return variable_; }

 private:
  void ShowCursor(bool sideways);

  Orka::Patterns::IVariableDescription* variable_ = nullptr;
  int component_ = kAllComponents;
  float pressX_ = 0.0f, lastX_ = 0.0f;
  bool dragging_ = false;
  // The value being dragged, unrounded (an int steps by fractions).
  double values_[3] = {0.0, 0.0, 0.0};
  // The stored value at the press, to tell whether the drag changed it.
  double pressed_[3] = {0.0, 0.0, 0.0};
  // The stored value now, component by component (one for a number).
  void Stored(double* values) const;
  bool sidewaysCursor_ = false;
};

}  // namespace Mosa
