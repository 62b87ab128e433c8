// Mosa::CParameterTools: what the parameter list and its text box offer
// beside the shell's own handling of them: numeric rows dragged sideways
// (CParameterDrag), the names a string parameter can hold to pick from
// (CNamePicker), the whole text of a cut row or caption on hover
// (Orka::App::CToolTip), and the values shown kept up to date as the
// preview plays. The shell passes on the input it hears and draws the tools
// over its controls; the tools change parameters only as the user does, so
// the shell's undo sees a drag or a pick as the press that made it.
#pragma once

#include "controls/tool_tip.h"
#include "editor/name_picker.h"
#include "editor/parameter_drag.h"

namespace Orka::App::Controls {
class CList;
class CTextBox;
}  // namespace Orka::App::Controls

namespace Mosa {

class CDemo;

class CParameterTools {
 public:
  // The parameter list and its text box, once they are built.
  void Attach(Orka::App::Controls::CList* list, Orka::App::Controls::CTextBox* box);

  // A row of the parameter list was picked: a string parameter that names
  // something opens the picker (the demo for its groups).
  void ParameterPicked(Orka::Patterns::IVariableDescription* variable, const CDemo* demo,
                       const Orka::Patterns::CParametrizable* owner = nullptr);
  // The box's text was typed: the picker narrows to it.
  void BoxTyped(const std::string& text);
  // The user turned to other work (the curve editor and the timeline
  // swapped places): the picker goes until a name parameter is picked again.
  void ClosePicker() { picker_.Close(); }
  // The parameter list is made again: a drag of one of its rows ends.
  void ListRemade() { drag_.Cancel(); }

  // A press at (x, y), after the controls heard it: a name picked (set as
  // the box's text, which the shell hears as typed), or a drag armed on a
  // numeric row.
  void Press(float x, float y);
  // The pointer moved: the tip, the picker's lit row, the drag (finer with
  // Shift held, coarser with Ctrl, as the routing saw the keys).
  void Move(float x, float y);
  // The button went up: the drag ends.
  void Release() { drag_.Release(); }

  // Draws the picker and the tip over the controls, unless a modal box is
  // up. Before that the picker closes when the parameter it was opened for
  // is no longer the current one or no longer listed, and the rows show the values at time
  // when time moved since the last draw.
  void Draw(const Orka::Patterns::IVariableDescription* current, double time, bool modal);

  const CParameterDrag& Drag() const { return drag_; }
  const CNamePicker& Picker() const { return picker_; }
  const Orka::App::CToolTip& ToolTip() const { return toolTip_; }

 private:
  Orka::App::Controls::CList* list_ = nullptr;
  Orka::App::Controls::CTextBox* box_ = nullptr;
  CParameterDrag drag_;
  CNamePicker picker_;
  Orka::App::CToolTip toolTip_;
  double shownTime_ = -1.0;
};

}  // namespace Mosa
