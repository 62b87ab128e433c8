// Who refers to an object, and the deletions of an edit step in words.
#include "editor/object_referrers.h"

#include <memory>
#include <type_traits>

#include "demo/curve.h"
#include "demo/mosa_modifier.h"
#include "generators/mesh_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"

namespace Mosa {

namespace {

namespace Patterns = Orka::Patterns;

template <class T>
bool SetNames(const Patterns::CParametrizableAgregation<T>& set, const std::string& name) {
  for (const Patterns::CVariableDescription<T>& variable : set.variables) {
    if (variable.GetObjectReference() == name) return true;
    if constexpr (std::is_same_v<T, std::string>) {
      if (!variable.IsReference() && variable.GetValue() == name) return true;
    }
  }
  return false;
}

bool Names(const Patterns::CParametrizable& object, const std::string& name) {
  return SetNames<bool>(object, name) || SetNames<std::string>(object, name) ||
         SetNames<float>(object, name) || SetNames<int>(object, name) ||
         SetNames<Orka::Math::TVector3<float>>(object, name);
}

// The modifiers of a stack that name name, as "modifier N of KIND OBJECT".
template <class Modifier>
void StackReferrers(const std::vector<std::unique_ptr<Modifier>>& modifiers,
                    const std::string& owner, const std::string& name,
                    std::vector<std::string>& found) {
  for (size_t k = 0; k < modifiers.size(); ++k) {
    if (modifiers[k] && Names(*modifiers[k], name))
      found.push_back("modifier " + std::to_string(k + 1) + " of " + owner);
  }
}

}  // namespace

std::vector<std::string> ReferrersOf(const CDemo& demo, const std::string& name) {
  std::vector<std::string> found;
  if (name.empty()) return found;
  for (const auto& group : demo.groups) {
    for (const auto& effect : group->effects) {
      if (effect && effect->name != name && Names(*effect, name))
        found.push_back("effect " + effect->name);
    }
  }
  for (const auto& [key, op] : GetOperatorMap()) {
    if (op && key != name && Names(*op, name)) found.push_back("operator " + key);
  }
  for (const auto& [key, mesh] : GetMeshMap()) {
    if (mesh && key != name) StackReferrers(mesh->modifiers, "mesh " + key, name, found);
  }
  for (const auto& [key, texture] : GetTextureMap()) {
    if (texture && key != name) StackReferrers(texture->modifiers, "texture " + key, name, found);
  }
  for (const auto& [key, curve] : GetCurveMap()) {
    if (curve && key != name && Names(*curve, name)) found.push_back("curve " + key);
  }
  return found;
}

std::string DescribeDeletions(const CDemo& demo, const std::vector<std::string>& changes,
                              bool* referred) {
  static const std::string kDelete = "Delete ";
  std::vector<std::string> deleted;
  std::vector<std::string> referrers;
  for (const std::string& change : changes) {
    if (change.compare(0, kDelete.size(), kDelete) != 0) continue;
    const std::string what = change.substr(kDelete.size());  // "effect E1"
    deleted.push_back(what);
    // A modifier of a stack has no name of its own to be referred to by.
    if (what.compare(0, 9, "modifier ") == 0) continue;
    const size_t space = what.find(' ');
    const std::string name = space == std::string::npos ? what : what.substr(space + 1);
    for (std::string& referrer : ReferrersOf(demo, name)) {
      bool known = false;
      for (const std::string& seen : referrers) known = known || seen == referrer;
      if (!known) referrers.push_back(std::move(referrer));
    }
  }
  if (referred) *referred = !referrers.empty();
  if (deleted.empty()) return {};
  std::string text = "Deleted ";
  for (size_t k = 0; k < deleted.size(); ++k) {
    if (k > 0) text += k + 1 == deleted.size() ? " and " : ", ";
    text += deleted[k];
  }
  if (referrers.empty()) return text;
  text += "; still referred to by ";
  for (size_t k = 0; k < referrers.size(); ++k) {
    if (k > 0) text += ", ";
    text += referrers[k];
  }
  return text;
}

}  // namespace Mosa
