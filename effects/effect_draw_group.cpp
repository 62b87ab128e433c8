// Replaying a group, and refusing to replay one inside itself or nested
// too deep.
#include "effects/effect_draw_group.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "base/demo_player.h"
#include "platform/services.h"

namespace Mosa {

namespace {

// How many groups may be drawn inside one another through draw-group
// effects. Every level takes a few frames of stack (this effect's render,
// the group's render, the run step): about 250 bytes in an optimised build,
// close to 3 KB under the address sanitizer, where the default 8 MB stack
// runs out near 2,900 levels. A real demo nests a handful of groups; 256
// leaves room for any of them and stays far below where the stack ends in
// any build.
constexpr size_t kMaxNesting = 256;

// The groups being drawn right now: the group holding the outermost
// draw-group effect of the frame (null when no group holds it), then the
// groups drawn through draw-group effects, outermost first.
struct DrawingChain {
  const CGroup* holder = nullptr;
  std::vector<const CGroup*> drawn;

  bool Holds(const CGroup* group) const {
    return group == holder || std::find(drawn.begin(), drawn.end(), group) != drawn.end();
  }
};

DrawingChain& GroupsBeingDrawn() {
  static DrawingChain chain;
  return chain;
}

// Marks a group as drawn through a draw-group effect for the lifetime of
// the guard.
class DrawingMark {
 public:
  explicit DrawingMark(const CGroup* group) { GroupsBeingDrawn().drawn.push_back(group); }
  ~DrawingMark() { GroupsBeingDrawn().drawn.pop_back(); }
  DrawingMark(const DrawingMark&) = delete;
  DrawingMark& operator=(const DrawingMark&) = delete;
};

// Marks the group that holds the outermost draw-group effect of a frame.
class HolderMark {
 public:
  explicit HolderMark(const CGroup* group) { GroupsBeingDrawn().holder = group; }
  ~HolderMark() { GroupsBeingDrawn().holder = nullptr; }
  HolderMark(const HolderMark&) = delete;
  HolderMark& operator=(const HolderMark&) = delete;
};

// The group of the demo whose effect list holds effect; null if none does.
const CGroup* GroupHolding(const CDemo& demo, const IEffect* effect) {
  for (const auto& group : demo.groups) {
    for (const EffectPtr& held : group->effects) {
      if (held.get() == effect) return group.get();
    }
  }
  return nullptr;
}

// When a cut chain was last reported: a cut repeats in every frame, and
// each kind is said once per demo time.
struct CutReport {
  bool reported = false;
  double demoTime = 0.0;
};

CutReport& LastCycleReport() {
  static CutReport report;
  return report;
}

CutReport& LastDepthReport() {
  static CutReport report;
  return report;
}

void Report(CutReport& last, const std::string& text) {
  const double now = GetDemoTime();
  if (last.reported && last.demoTime == now) return;
  last = CutReport{true, now};
  Orka::Platform::ErrorString(text);
}

}  // namespace

CEffectDrawGroup::CEffectDrawGroup() {
  CParametrizableAgregation<std::string>::AddVariable("group_id", "KSC_quartz");
}

void CEffectDrawGroup::ResetReports() {
  LastCycleReport() = CutReport{};
  LastDepthReport() = CutReport{};
}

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
  DrawingChain& chain = GroupsBeingDrawn();
  std::optional<HolderMark> holder;
  if (chain.drawn.empty()) holder.emplace(GroupHolding(*demo, this));
  if (chain.Holds(group)) {
    Report(LastCycleReport(), "Error, group '" + group->name + "' drawn inside itself\n");
    return;
  }
  if (chain.drawn.size() >= kMaxNesting) {
    Report(LastDepthReport(), "Error, group '" + group->name + "' nested deeper than " +
                                  std::to_string(kMaxNesting) + " groups\n");
    return;
  }
  DrawingMark drawing(group);
  group->Render(LoopTime(localTime, group->length));
}

}  // namespace Mosa
