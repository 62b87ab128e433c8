// Group render, seek and activation.
#include "demo/group.h"

#include <utility>

#include "demo/effect_profiler.h"

namespace Mosa {

void CGroup::Render(double t) {
  // Only a frame being profiled is timed; otherwise no clock is read.
  CEffectProfiler* const profiler = GetActiveProfiler();
  if (profiler) profiler->EnterGroup(*this);
  // Moving the list out leaves selection_ empty, so an effect that renders this same group again
  // fills its own list instead of the one being walked here.
  std::vector<IEffect*> selected = std::exchange(selection_, {});
  selected.clear();
  for (const EffectPtr& effect : effects) {
    // Both ends count: at t = 10 an effect ending at 10 and one starting at 10 both run.
    if (effect->start <= t && t <= effect->end) selected.push_back(effect.get());
  }
  if (profiler) profiler->GroupSelected();
  for (int layer = 0; layer < kLayerCount; ++layer) {
    for (IEffect* effect : selected) {
      if (effect->layer != layer) continue;
      if (profiler)
        profiler->RunStep(*effect, t);
      else
        effect->RunStep(t);
    }
  }
  if (profiler) profiler->GroupLayersDone();
  for (IEffect* effect : selected) {
    if (profiler)
      profiler->PostRender(*effect, t);
    else
      effect->PostRender(t);
  }
  if (profiler) profiler->LeaveGroup();
  // Returns the storage for the next frame; its old pointers stay in it until the next clear().
  selection_ = std::move(selected);
}

void CGroup::Seek(double t) {
  for (const EffectPtr& effect : effects) {
    // Effects already over are told too.
    if (effect->start <= t) effect->Seek(t - effect->start);
  }
}

void CGroup::ActivateAll() {
  for (const EffectPtr& effect : effects) effect->Activate();
}

}  // namespace Mosa
