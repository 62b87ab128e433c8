// The process-wide object registry.
#include "patterns/object_registry.h"

#include <unordered_map>

namespace Orka::Patterns {

namespace {

struct Registry {
  ObjectRegistry byName;
  // Every non-null entry of byName under the object it names, so that an
  // object leaving the registry (each one does, from its destructor) finds
  // its entries without a walk over all names.
  std::unordered_multimap<const CParametrizable*, ObjectRegistry::iterator> byObject;

  void Erase(ObjectRegistry::iterator entry) {
    if (entry->second) {
      auto [first, last] = byObject.equal_range(entry->second);
      for (auto indexed = first; indexed != last; ++indexed) {
        if (indexed->second == entry) {
          byObject.erase(indexed);
          break;
        }
      }
    }
    byName.erase(entry);
  }
};

// Never destroyed: objects that live until the process ends leave the
// registry from their destructors, which may run after any static's.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

bool RegisterObject(const std::string& name, CParametrizable* object) {
  Registry& registry = TheRegistry();
  const auto [entry, entered] = registry.byName.emplace(name, object);
  if (entered && object) registry.byObject.emplace(object, entry);
  return entered;
}

CParametrizable* FindObject(const std::string& name) {
  const ObjectRegistry& byName = TheRegistry().byName;
  const auto entry = byName.find(name);
  return entry == byName.end() ? nullptr : entry->second;
}

void UnregisterObject(const std::string& name, const CParametrizable* object) {
  Registry& registry = TheRegistry();
  const auto entry = registry.byName.find(name);
  if (entry != registry.byName.end() && entry->second == object) registry.Erase(entry);
}

void UnregisterObject(const CParametrizable* object) {
  Registry& registry = TheRegistry();
  if (!object) {
    // Null entries are not indexed; they are rare enough for a walk.
    std::erase_if(registry.byName, [](const auto& entry) { return entry.second == nullptr; });
    return;
  }
  auto [first, last] = registry.byObject.equal_range(object);
  for (auto indexed = first; indexed != last; ++indexed) registry.byName.erase(indexed->second);
  registry.byObject.erase(first, last);
}

void ClearObjects() {
  Registry& registry = TheRegistry();
  registry.byName.clear();
  registry.byObject.clear();
}

const ObjectRegistry& RegisteredObjects() { return TheRegistry().byName; }

}  // namespace Orka::Patterns
