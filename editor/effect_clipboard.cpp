// The timeline's clipboard: copying an effect's makings, pasting them as a
// new effect.
#include "editor/effect_clipboard.h"

#include <sstream>

#include "demo/effect.h"
#include "demo/group.h"
#include "editor/group_editor_host.h"
#include "editor/timeline_layout.h"

namespace Mosa {

bool CEffectClipboard::Copy(IEffect& effect) {
  std::ostringstream parameters(std::ios::binary);
  if (!effect.WriteParameters(parameters) || !parameters) return false;
  className_ = effect.GetClassName();
  name_ = effect.name;
  parameters_ = parameters.str();
  length_ = std::max(0.0, effect.end - effect.start);
  layer_ = effect.layer;
  return true;
}

IEffect* CEffectClipboard::Paste(IGroupEditorHost& host, const CGroup& group, double start) const {
  if (Empty()) return nullptr;
  const double end = start + length_;
  int layer = layer_;
  const bool ownFree = layer_ >= 0 && layer_ < CGroup::kLayerCount &&
                       LayerFreeOver(group, layer_, start, end);
  if (!ownFree) {
    const int free = FirstFreeLayer(group, start, end);
    if (free >= 0) layer = free;
  }
  IEffect* pasted =
      host.AddEffect(className_, FreeEffectName(name_), group.name, start, end, layer);
  if (!pasted) return nullptr;
  std::istringstream parameters(parameters_, std::ios::binary);
  pasted->ReadParameters(parameters);
  return pasted;
}

IEffect* CEffectClipboard::Duplicate(IGroupEditorHost& host, const CGroup& group, IEffect& effect) {
  CEffectClipboard copy;
  if (!copy.Copy(effect)) return nullptr;
  return copy.Paste(host, group, effect.end);
}

}  // namespace Mosa
