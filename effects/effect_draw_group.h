// Mosa::CEffectDrawGroup: replays another group of the current demo as a
// loop of that group's length. A group is never drawn inside itself: a
// chain of draw-group effects that leads back to a group already being
// drawn is cut there, and so is a chain nested deeper than 256 groups,
// each with one debug line per frame at most.
#pragma once

#include "demo/effect.h"

namespace Mosa {

class CGroup;

class CEffectDrawGroup : public CEffect<CEffectDrawGroup> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectDrawGroup";

  CEffectDrawGroup();

  // Renders "group_id" at t minus the whole loops of its length (at t
  // when the length is 0). Nothing for an unknown group.
  void Render(double localTime) override;

  // The group time at which a group of length L is drawn at local time t.
  static double LoopTime(double t, double length);

  // Forgets when a cut chain was last reported, so the next one is
  // (tests).
  static void ResetReports();
};

}  // namespace Mosa
