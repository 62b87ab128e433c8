// Mosa::CSubjectPlace: what the editor has picked, named by what names it
// rather than by its address, so that it is found again after an undo or
// redo has brought the demo back (which may have made the objects anew).
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "demo/demo.h"

namespace Mosa {

// A parameter subject: an effect or operator by its name, a texture or
// mesh modifier by its object's key and its place in the stack.
struct CSubjectPlace {
  enum class Kind { kNone, kEffect, kOperator, kTextureModifier, kMeshModifier } kind = Kind::kNone;
  std::string name;  // the effect's or operator's name, the object's key
  size_t index = 0;  // place in the object's stack
};

// Where subject is now; kNone for null or an object the demo does not hold.
CSubjectPlace PlaceOf(CModifier* subject);
// The subject at place in demo and the maps; null when there is none.
CModifier* SubjectAt(const CDemo& demo, const CSubjectPlace& place);
// The first effect of demo's groups named name; null when none is.
IEffect* FindDemoEffect(const CDemo& demo, const std::string& name);

// The object of map under key; null when none.
template <class Object>
Object* FindInMap(const std::map<std::string, Object*>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : found->second;
}

// The key of object in map; empty when map does not hold it.
template <class Object>
std::string KeyOf(const std::map<std::string, Object*>& map, const Object* object) {
  for (const auto& [key, held] : map) {
    if (object && held == object) return key;
  }
  return {};
}

}  // namespace Mosa
