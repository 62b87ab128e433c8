// Mosa::CGroup: a named list of effects on a timeline. Rendering a group at
// a group time runs the effects whose window holds that time, layer by
// layer, then gives all of them the post pass.
#pragma once

#include <string>
#include <vector>

#include "demo/effect.h"

namespace Mosa {

class CGroup {
 public:
  std::string name = "Unknown";
  std::vector<EffectPtr> effects;  // in insertion order; owned
  double length = 60.0;            // seconds

  CGroup() = default;
  explicit CGroup(std::string groupName) : name(std::move(groupName)) {}
  CGroup(const CGroup&) = delete;
  CGroup& operator=(const CGroup&) = delete;

  // Runs the effects whose window [start, end] holds t: layers 0 to 7 in
  // turn, list order within a layer, then PostRender(t) on every one of
  // them in list order, whatever its layer.
  void Render(double t);
  // Tells every effect that has started by t (start <= t) that the time
  // jumped, with its local time t - start.
  void Seek(double t);
  // Activate() on every effect in list order; active flags are left alone.
  void ActivateAll();

  // The type name the document stores for a group.
  static const char* GetTypeName() { return "CGroup"; }

  static constexpr int kLayerCount = 8;

 private:
  // Reused between frames so a render does not allocate; a nested render
  // of the same group takes an empty one of its own.
  std::vector<IEffect*> selection_;
};

}  // namespace Mosa
