// Replaying a group, and refusing to replay one inside itself.
#include "effects/effect_draw_group.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/demo.h"
#include "base/demo_player.h"
#include "platform/services.h"

namespace Mosa {

namespace {

// The groups being drawn right now through draw-group effects, outermost
// first, with the group that holds the outermost effect at the bottom.
std::vector<const CGroup*>& GroupsBeingDrawn() {
  static std::vector<const CGroup*> groups;
  return groups;
}

// Marks a group as being drawn for the lifetime of the guard.
class DrawingMark {
 public:
  explicit DrawingMark(const CGroup* group) : active_(group != nullptr) {
    if (active_) GroupsBeingDrawn().push_back(group);
  }
  ~DrawingMark() {
    if (active_) GroupsBeingDrawn().pop_back();
  }
  DrawingMark(const DrawingMark&) = delete;
  DrawingMark& operator=(const DrawingMark&) = delete;

 private:
  bool active_;
};

bool IsBeingDrawn(const CGroup* group) {
  const auto& groups = GroupsBeingDrawn();
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The group of the demo whose effect list holds effect; null if none does.
const CGroup* GroupHolding(const CDemo& demo, const IEffect* effect) {
  for (const auto& group : demo.groups) {
    for (const EffectPtr& held : group->effects) {
      if (held.get() == effect) return group.get();
    }
  }
  return nullptr;
}

// When a cycle was last reported: it repeats in every frame, and is said
// once per demo time.
struct CycleReport {
  bool reported = false;
  double demoTime = 0.0;
};

CycleReport& LastCycleReport() {
  static CycleReport report;
  return report;
}

void ReportCycle(const CGroup& group) {
  CycleReport& last = LastCycleReport();
  const double now = GetDemoTime();
  if (last.reported && last.demoTime == now) return;
  last = CycleReport{true, now};
  Orka::Platform::DebugString("Error, group '" + group.name + "' drawn inside itself\n");
}

}  // namespace

CEffectDrawGroup::CEffectDrawGroup() {
  CParametrizableAgregation<std::string>::AddVariable("group_id", "KSC_quartz");
}

void CEffectDrawGroup::ResetCycleReports() { LastCycleReport() = CycleReport{}; }

double CEffectDrawGroup::LoopTime(double t, double length) {
  if (length == 0.0) return t;
  // Whole loops counted in floating point: the same as a 32-bit count
  // wherever one fits, and still defined where it would overflow.
  return t - std::trunc(t / length) * length;
}

void CEffectDrawGroup::Render(double localTime) {
  CDemo* demo = GetCurrentDemo();
  if (!demo) return;
  CGroup* group = demo->FindGroup(CParametrizableAgregation<std::string>::GetValue("group_id"));
  if (!group) return;

  // The outermost draw-group effect of a frame also marks the group it
  // belongs to, so that a chain leading back to it (to "main", say) stops.
  const bool outermost = GroupsBeingDrawn().empty();
  DrawingMark holder(outermost ? GroupHolding(*demo, this) : nullptr);
  if (IsBeingDrawn(group)) {
    ReportCycle(*group);
    return;
  }
  DrawingMark drawing(group);
  group->Render(LoopTime(localTime, group->length));
}

}  // namespace Mosa
