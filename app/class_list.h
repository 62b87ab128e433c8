// The classes a demo can name: every registered effect, texture modifier,
// mesh modifier and operator class, with its parameters as a fresh object
// of the class declares them (set by set: float, int, bool, string,
// vector, each in declaration order, which is the order of a parameter
// block), each with its kind, whether it is an input or a computed output,
// and its default in the text form the editor shows. The builders must be
// constructed (CBuilderSet).
#pragma once

#include <string>
#include <vector>

namespace Orka::App {

struct ParameterInfo {
  std::string name;
  std::string kind;         // "float", "int", "bool", "string" or "vector"
  bool output = false;      // computed by the object; no default of its own
  std::string defaultText;  // the text form; strings in double quotes
};

struct ClassInfo {
  std::string family;  // "effect", "texture modifier", "mesh modifier", "operator"
  std::string name;    // the registered name, e.g. "Mosa::CEffectDrawGroup"
  std::vector<ParameterInfo> parameters;
};

// Every registered class, family by family, each in registry order.
std::vector<ClassInfo> RegisteredClasses();

// The list printed by --list-classes: per class a line "NAME (FAMILY)",
// then one line per parameter, "  NAME: KIND input, default TEXT" or
// "  NAME: KIND output".
std::string ClassListText(const std::vector<ClassInfo>& classes);

}  // namespace Orka::App
