// Mosa::CDemo: the named groups of a demo. The group "main" is the demo's
// timeline; the other groups play only when a draw-group effect replays
// them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "demo/group.h"

namespace Mosa {

class CDemo {
 public:
  std::string name;
  std::vector<std::unique_ptr<CGroup>> groups;  // in insertion order; owned
  // Effects read whole into a group that the document reader then dropped
  // (the group stopped early). No group lists them, so they never run and
  // are not saved; they stay registered under their names, and alive as
  // long as the demo, so that references to them keep working.
  std::vector<EffectPtr> unlistedEffects;

  // A new demo holds one empty group "main" of length 60.
  CDemo();
  CDemo(const CDemo&) = delete;
  CDemo& operator=(const CDemo&) = delete;

  // The first group of that exact name, or null.
  CGroup* FindGroup(const std::string& groupName) const;
  // A new empty group appended to the list; null when the name exists.
  CGroup* AddGroup(const std::string& groupName);

  // Renders "main" at the demo time; nothing without a "main" group.
  void Render(double demoTime);
  // After a document load: activates every effect once, evaluates every
  // texture object, and evaluates and draws every mesh object once.
  void Prepare();
  // The editor's seek to time x of editedGroup (may be null): every group
  // seeks to a + x, where a is the start of the first draw-group effect
  // that replays editedGroup, or 0 when there is none.
  void SeekAll(double x, const CGroup* editedGroup);

  // Creates an effect under a new name and appends it to a group: null,
  // with nothing created, when the group does not exist, the name is taken
  // (EffectNameTaken), or the class is unknown. The effect
  // gets its window and layer, is entered in the object registry, and
  // receives Init() and OnResetDevice().
  IEffect* AddEffect(const std::string& className, const std::string& effectName,
                     const std::string& groupName, double start, double end, int32_t layer);

  // The registered class name of the effect that replays another group.
  static constexpr const char* kDrawGroupClass = "Mosa::CEffectDrawGroup";
};

// Whether a new effect cannot take name: an object is registered under it
// (an effect of the demo, loaded or made, a curve, an operator), or an
// effect the editor made still holds it in the effect registry.
bool EffectNameTaken(const std::string& name);

// A group of the registered player's demo by name; null when absent or
// without a demo.
CGroup* FindCurrentGroup(const std::string& name);

}  // namespace Mosa
