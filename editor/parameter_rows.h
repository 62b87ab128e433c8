// The rows of the parameter list: a variable's row text ("name = value")
// and its name, whatever its type, and the refresh of the values shown in
// place (the rows, their order and the selection stay) for values that
// change as the preview plays (curves, operators, the music's beat).
#pragma once

#include <string>

namespace Orka::App::Controls {
class CList;
}
namespace Orka::Patterns {
class IVariableDescription;
}

namespace Mosa {

// The variable's name; empty for null.
std::string ParameterName(const Orka::Patterns::IVariableDescription* variable);
// "name = " and the variable's text form.
std::string ParameterRowText(const Orka::Patterns::IVariableDescription& variable);
// Sets each row's text to its variable's row text now (rows without a
// variable stay); returns whether a row changed.
bool RefreshParameterValues(Orka::App::Controls::CList& list);

}  // namespace Mosa
