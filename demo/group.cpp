// Group render, seek and activation.
#include "demo/group.h"

#include <utility>

namespace Mosa {

void CGroup::Render(double t) {
  std::vector<IEffect*> selected = std::exchange(selection_, {});
  selected.clear();
  for (const EffectPtr& effect : effects) {
    if (effect->start <= t && t <= effect->end) selected.push_back(effect.get());
  }
  for (int layer = 0; layer < kLayerCount; ++layer) {
    for (IEffect* effect : selected) {
      if (effect->layer == layer) effect->RunStep(t);
    }
  }
  for (IEffect* effect : selected) effect->PostRender(t);
  selection_ = std::move(selected);
}

void CGroup::Seek(double t) {
  for (const EffectPtr& effect : effects) {
    if (effect->start <= t) effect->Seek(t - effect->start);
  }
}

void CGroup::ActivateAll() {
  for (const EffectPtr& effect : effects) effect->Activate();
}

}  // namespace Mosa
