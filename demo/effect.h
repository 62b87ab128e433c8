// Mosa::IEffect, the base of every effect: one timed action of a demo that
// runs while the group time lies in its window, on one of eight layers of
// its group. CEffect<T> gives each concrete effect its registered class
// name. Also here: creating effects by class name and the editor's registry
// of named effects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/modifier.h"
#include "engine/zef_resource.h"
#include "patterns/auto_registered_factory.h"

namespace Mosa {

class IEffect : public Orka::Zef::CZefResource,
                public CModifier,
                public virtual Orka::Patterns::IAutoRegisteredFactory<IEffect> {
 public:
  std::string name;     // instance name, unique among parametrizable objects
  double start = 0.0;   // first group time at which the effect runs
  double end = 0.0;     // last group time at which it runs (window closed)
  int32_t layer = 0;    // pass within the group, 0 to 7; others never run
  bool active = false;  // set once the run step has called Activate()

  IEffect() = default;
  // Leaves the effect registry and the object registry where they name it.
  ~IEffect() override;

  // Slots 0 to 2 are CZefResource's OnResetDevice, OnLostDevice and
  // OnDestroyDevice.

  // Releases the device objects, runs the release hook and destroys the
  // effect. The effect must have been created with new (as builders do);
  // an effect that a group holds is deleted by the group.
  virtual void Delete();
  virtual void Render(double localTime);
  // Called after all eight layer passes of a group render.
  virtual void PostRender(double groupTime);
  virtual void Activate();
  virtual void Deactivate();
  // Called once, right after creation by class name.
  virtual void Init();
  // Called by Delete() before the effect is destroyed.
  virtual void OnRelease();
  virtual void Reserved1();
  virtual void Reserved2();
  // The time jumped; localTime is relative to the effect's start.
  virtual void Seek(double localTime);

  // One frame of the effect: activates it the first time, then renders at
  // groupTime - start. The window and layer are the group's business.
  void RunStep(double groupTime);
  // The run step's first part: Activate() unless the effect is active,
  // which it then is.
  void ActivateOnce();

 private:
  friend IEffect* CreateNamedEffect(const std::string& className, const std::string& name);
  // The key under which CreateNamedEffect entered the effect in the effect
  // registry (empty when it never did), so that leaving it is one lookup,
  // not a walk over every named effect.
  std::string registryKey_;
};

template <class T>
class CEffect : public Orka::Patterns::CAutoRegisteredFactory<IEffect, T> {};

// Destroys an owned effect through Delete().
struct EffectDeleter {
  void operator()(IEffect* effect) const {
    if (effect) effect->Delete();
  }
};
using EffectPtr = std::unique_ptr<IEffect, EffectDeleter>;

// An effect of the named class, with Init() and OnResetDevice() already
// called; null for an unknown class, which is reported in a message box.
IEffect* CreateEffect(const std::string& className);

// An effect of the named class entered in the effect registry under name;
// null (silently) when the registry already holds the name or the class is
// unknown. Init() is not called.
IEffect* CreateNamedEffect(const std::string& className, const std::string& name);

// The editor's registry of named effects, in key order. Entries do not own
// their effects; an effect removes its own entry when it is destroyed.
std::map<std::string, IEffect*>& GetEffectRegistry();

}  // namespace Mosa
