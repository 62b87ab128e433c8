// The process-wide object registry.
#include "patterns/object_registry.h"

namespace Orka::Patterns {

namespace {

// Never destroyed: objects that live until the process ends leave the
// registry from their destructors, which may run after any static's.
ObjectRegistry& Registry() {
  static ObjectRegistry* const registry = new ObjectRegistry;
  return *registry;
}

}  // namespace

bool RegisterObject(const std::string& name, CParametrizable* object) {
  return Registry().emplace(name, object).second;
}

CParametrizable* FindObject(const std::string& name) {
  const ObjectRegistry& registry = Registry();
  const auto entry = registry.find(name);
  return entry == registry.end() ? nullptr : entry->second;
}

void UnregisterObject(const std::string& name, const CParametrizable* object) {
  ObjectRegistry& registry = Registry();
  const auto entry = registry.find(name);
  if (entry != registry.end() && entry->second == object) registry.erase(entry);
}

void UnregisterObject(const CParametrizable* object) {
  std::erase_if(Registry(), [object](const auto& entry) { return entry.second == object; });
}

void ClearObjects() { Registry().clear(); }

const ObjectRegistry& RegisteredObjects() { return Registry(); }

}  // namespace Orka::Patterns
