// Finding the editor's picked subjects by name.
#include "editor/subject_place.h"

#include "demo/mosa_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"

namespace Mosa {

namespace {

template <class Object>
bool FindInStacks(const std::map<std::string, Object*>& map, const CModifier* subject,
                  CSubjectPlace& place) {
  for (const auto& [key, object] : map) {
    if (!object) continue;
    for (size_t k = 0; k < object->modifiers.size(); ++k) {
      if (object->modifiers[k].get() == subject) {
        place.name = key;
        place.index = k;
        return true;
      }
    }
  }
  return false;
}

template <class Object>
CModifier* StackModifierAt(const std::map<std::string, Object*>& map, const CSubjectPlace& place) {
  const auto found = map.find(place.name);
  if (found == map.end() || !found->second || place.index >= found->second->modifiers.size())
    return nullptr;
  return found->second->modifiers[place.index].get();
}

}  // namespace

CSubjectPlace PlaceOf(CModifier* subject) {
  using Kind = CSubjectPlace::Kind;
  CSubjectPlace place;
  if (!subject) return place;
  if (auto* effect = dynamic_cast<IEffect*>(subject)) {
    place.kind = Kind::kEffect;
    place.name = effect->name;
  } else if (FindInStacks(GetTextureMap(), subject, place)) {
    place.kind = Kind::kTextureModifier;
  } else if (FindInStacks(GetMeshMap(), subject, place)) {
    place.kind = Kind::kMeshModifier;
  } else {
    for (const auto& [name, op] : GetOperatorMap()) {
      if (op == subject) {
        place.kind = Kind::kOperator;
        place.name = name;
      }
    }
  }
  return place;
}

IEffect* FindDemoEffect(const CDemo& demo, const std::string& name) {
  for (const auto& group : demo.groups) {
    for (const EffectPtr& effect : group->effects) {
      if (effect && effect->name == name) return effect.get();
    }
  }
  return nullptr;
}

CModifier* SubjectAt(const CDemo& demo, const CSubjectPlace& place) {
  using Kind = CSubjectPlace::Kind;
  switch (place.kind) {
    case Kind::kEffect: return FindDemoEffect(demo, place.name);
    case Kind::kOperator: {
      const auto found = GetOperatorMap().find(place.name);
      return found == GetOperatorMap().end() ? nullptr : found->second;
    }
    case Kind::kTextureModifier: return StackModifierAt(GetTextureMap(), place);
    case Kind::kMeshModifier: return StackModifierAt(GetMeshMap(), place);
    case Kind::kNone: break;
  }
  return nullptr;
}

}  // namespace Mosa
