// The parameter list's row texts and their refresh in place.
#include "editor/parameter_rows.h"

#include "controls/list.h"
#include "patterns/variable_description.h"
#include "patterns/vector3.h"

namespace Mosa {

namespace {

using Orka::Patterns::CVariableDescription;
using Orka::Patterns::IVariableDescription;

template <class T>
const std::string* NameAs(const IVariableDescription* variable) {
  const auto* typed = dynamic_cast<const CVariableDescription<T>*>(variable);
  return typed ? &typed->GetName() : nullptr;
}

}  // namespace

std::string ParameterName(const IVariableDescription* variable) {
  if (!variable) return {};
  for (const std::string* name :
       {NameAs<bool>(variable), NameAs<std::string>(variable), NameAs<float>(variable),
        NameAs<int>(variable), NameAs<Orka::Math::TVector3<float>>(variable)}) {
    if (name) return *name;
  }
  return {};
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
