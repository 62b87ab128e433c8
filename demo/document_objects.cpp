// The owner of the document objects, and the release of those nothing uses.
#include "demo/document_objects.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "demo/curve.h"
#include "demo/demo.h"
#include "demo/mosa_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "patterns/object_registry.h"
#include "platform/memory.h"

namespace Mosa {

namespace {

// Never destroyed at exit: mesh and texture objects hold device resources
// that may outlive the device by then.
template <class Object>
std::vector<std::unique_ptr<Object>>& Store() {
  static auto* store = new std::vector<std::unique_ptr<Object>>;
  return *store;
}

template <class Object>
Object* Keep(std::unique_ptr<Object> object) {
  if (!object) return nullptr;
  Store<Object>().push_back(std::move(object));
  return Store<Object>().back().get();
}

template <class Object>
std::unordered_set<const Object*> Mapped(const std::map<std::string, Object*>& map) {
  std::unordered_set<const Object*> mapped;
  for (const auto& [key, object] : map) {
    if (object) mapped.insert(object);
  }
  return mapped;
}

// Destroys the stored objects for which unused holds. They are first taken
// out of the store, so that a destructor never meets a half-swept store.
template <class Object, class Unused>
size_t Sweep(Unused&& unused) {
  auto& store = Store<Object>();
  const auto kept = std::stable_partition(store.begin(), store.end(),
                                          [&](const auto& object) { return !unused(*object); });
  std::vector<std::unique_ptr<Object>> released(std::make_move_iterator(kept),
                                                std::make_move_iterator(store.end()));
  store.erase(kept, store.end());
  return released.size();  // destroyed here, oldest first
}

template <class Object>
bool StackInUse(const Object& object, const std::unordered_set<const void*>& named) {
  for (const auto& modifier : object.modifiers) {
    if (modifier && named.count(static_cast<const Orka::Patterns::CParametrizable*>(modifier.get())))
      return true;
  }
  return false;
}

}  // namespace

CCurve* KeepDocumentObject(std::unique_ptr<CCurve> curve) { return Keep(std::move(curve)); }
IMosaModifier* KeepDocumentObject(std::unique_ptr<IMosaModifier> op) { return Keep(std::move(op)); }
CMosaMesh* KeepDocumentObject(std::unique_ptr<CMosaMesh> mesh) { return Keep(std::move(mesh)); }
CTexture* KeepDocumentObject(std::unique_ptr<CTexture> texture) {
  return Keep(std::move(texture));
}

size_t ReleaseUnusedDocumentObjects(const DocumentObjectUsers& users) {
  // Parametrizable objects by their base pointer: what the registry and the
  // users name.
  std::unordered_set<const void*> named;
  for (const auto& [name, object] : Orka::Patterns::RegisteredObjects()) {
    if (object) named.insert(object);
  }
  for (const Orka::Patterns::CParametrizable* object : users.parametrizables) {
    if (object) named.insert(object);
  }
  const auto isNamed = [&](const Orka::Patterns::CParametrizable& object) {
    return named.count(&object) != 0;
  };

  size_t released = 0;
  const auto curves = Mapped(GetCurveMap());
  released += Sweep<CCurve>([&](const CCurve& curve) {
    return !curves.count(&curve) && !isNamed(curve);
  });
  const auto operators = Mapped(GetOperatorMap());
  released += Sweep<IMosaModifier>([&](const IMosaModifier& op) {
    return !operators.count(&op) && !isNamed(op);
  });
  auto meshes = Mapped(GetMeshMap());
  meshes.insert(users.meshes.begin(), users.meshes.end());
  released += Sweep<CMosaMesh>([&](const CMosaMesh& mesh) {
    return !meshes.count(&mesh) && !StackInUse(mesh, named);
  });
  auto textures = Mapped(GetTextureMap());
  textures.insert(users.textures.begin(), users.textures.end());
  released += Sweep<CTexture>([&](const CTexture& texture) {
    return !textures.count(&texture) && !StackInUse(texture, named);
  });
  return released;
}

void ReleaseReplacedDemo(std::unique_ptr<CDemo> replaced, const DocumentObjectUsers& users) {
  replaced.reset();
  ReleaseUnusedDocumentObjects(users);
  Orka::Platform::ReturnFreedMemory();
}

size_t KeptDocumentObjectCount() {
  return Store<CCurve>().size() + Store<IMosaModifier>().size() + Store<CMosaMesh>().size() +
         Store<CTexture>().size();
}

void DestroyKeptCurves() { Store<CCurve>().clear(); }
void DestroyKeptOperators() { Store<IMosaModifier>().clear(); }
void DestroyKeptStackedObjects() {
  Store<CMosaMesh>().clear();
  Store<CTexture>().clear();
}

}  // namespace Mosa
