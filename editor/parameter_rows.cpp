// The parameter list's row texts and their refresh in place.
#include "editor/parameter_rows.h"

#include "controls/list.h"
#include "patterns/variable_description.h"

namespace Mosa {

using Orka::Patterns::IVariableDescription;

std::string ParameterName(const IVariableDescription* variable) {
  return variable ? variable->GetName() : std::string();
}

std::string ParameterRowText(const IVariableDescription& variable) {
  return ParameterName(&variable) + " = " + variable.ToString();
}

bool RefreshParameterValues(Orka::App::Controls::CList& list) {
  bool changed = false;
  for (Orka::App::Controls::CListItem& item : list.items) {
    if (!item.data) continue;
    std::string text = ParameterRowText(*static_cast<const IVariableDescription*>(item.data));
    if (text == item.text) continue;
    item.text = std::move(text);
    changed = true;
  }
  return changed;
}

}  // namespace Mosa
