// CParameterTools: the input the shell passes on, the rows a drag changes,
// and the drawing over the controls.
#include "editor/parameter_tools.h"

#include <algorithm>

#include "app/input_routing.h"
#include "controls/control.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "editor/parameter_rows.h"
#include "patterns/variable_description.h"

namespace Mosa {

void CParameterTools::Attach(Orka::App::Controls::CList* list, Orka::App::Controls::CTextBox* box) {
  list_ = list;
  box_ = box;
}

void CParameterTools::ParameterPicked(Orka::Patterns::IVariableDescription* variable,
                                      const CDemo* demo,
                                      const Orka::Patterns::CParametrizable* owner) {
  // The demo folder is the working folder.
  picker_.OpenFor(variable, demo, ".", owner);
}

void CParameterTools::BoxTyped(const std::string& text) { picker_.Filter(text); }

void CParameterTools::Press(float x, float y) {
  if (const std::optional<std::string> name = picker_.Press(x, y)) {
    if (box_) box_->SetText(*name);
    return;
  }
  if (list_) drag_.Press(*list_, x, y);
}

void CParameterTools::Move(float x, float y) {
  toolTip_.Follow(x, y);
  picker_.Hover(x, y);
  // A name too long for the picker shows whole in the tip too.
  const int pickerRow = picker_.RowAt(x, y);
  const Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (pickerRow >= 0 && engine) {
    const std::string& name = picker_.Rows()[static_cast<size_t>(pickerRow)];
    const Orka::Zef::CRect box = picker_.Box();
    if (engine->MeasureText(name) > box.right - box.left) toolTip_.Show(name, x, y);
  }
  const Orka::App::CModifierKeys& keys = Orka::App::HeldModifierKeys();
  if (!drag_.Move(list_, x, y, keys.shift, keys.control) || !list_) return;
  // The row and the box show the value as it goes; the box's text is only
  // shown, not set, so nothing hears it as typed.
  Orka::Patterns::IVariableDescription* variable = drag_.Variable();
  for (Orka::App::Controls::CListItem& item : list_->items) {
    if (item.data == variable) item.text = ParameterRowText(*variable);
  }
  if (box_) box_->text = variable->ToString();
}

void CParameterTools::Draw(const Orka::Patterns::IVariableDescription* current, double time,
                           bool modal) {
  // The picker belongs to the current parameter while the list shows it.
  if (picker_.IsOpen()) {
    const bool listed = list_ && std::any_of(list_->items.begin(), list_->items.end(),
                                             [&](const Orka::App::Controls::CListItem& item) {
                                               return item.data == picker_.For();
                                             });
    if (picker_.For() != current || !listed) picker_.Close();
  }
  if (list_ && time != shownTime_) {
    shownTime_ = time;
    RefreshParameterValues(*list_);
  }
  if (modal) return;
  picker_.Draw();
  toolTip_.Draw();
}

}  // namespace Mosa
