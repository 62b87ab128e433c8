// Demangling of run-time type names for the persistence log.
#include "objects/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Orka {

std::string DemangledName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  if (status != 0 || !readable) return type.name();
  return readable.get();
}

}  // namespace Orka
