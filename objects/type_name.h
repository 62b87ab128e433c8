// Readable type names for the persistence log lines. By default the
// demangled run-time type name; a type whose logged name is fixed by the
// file's history specialises TypeNameOf.
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "patterns/ascii_conversor.h"

namespace Orka {

inline std::string DemangledName(const std::type_info& type) {
  return Patterns::ReadableTypeName(type);
}

template <class T>
struct TypeNameOf {
  static std::string Make() { return DemangledName(typeid(T)); }
};

// Computed once per type.
template <class T>
const std::string& TypeName() {
  static const std::string name = TypeNameOf<T>::Make();
  return name;
}

}  // namespace Orka
