// Mosa::CEffectClipboard: the timeline's copy of one effect, for Ctrl+C,
// Ctrl+V and Ctrl+D. A copy keeps what makes the effect again: its class,
// its parameters (in the document's binary form, references included), its
// length and its layer, not the effect itself, so the copy outlives the
// effect and later edits of it.
//
// A paste makes a new effect of that class in a group, named after the
// copied one with the next free name (editor/timeline_layout.h), starting
// at the time given with the copied length, on the copied layer when that
// is free over its span, else on the first free layer, else on the copied
// layer all the same (the timeline then shows the two in lanes).
#pragma once

#include <cstdint>
#include <string>

namespace Mosa {

class CGroup;
class IEffect;
class IGroupEditorHost;

class CEffectClipboard {
 public:
  // Keeps a copy of effect; false (nothing kept) when its parameters do
  // not write.
  bool Copy(IEffect& effect);
  bool Empty() const { return className_.empty(); }
  // A new effect made from the copy in group from start on (see above),
  // created through host; null when there is no copy or the host makes no
  // effect.
  IEffect* Paste(IGroupEditorHost& host, const CGroup& group, double start) const;
  // A new effect like effect right after it (from its end on), through a
  // copy of its own: what the clipboard holds stays.
  static IEffect* Duplicate(IGroupEditorHost& host, const CGroup& group, IEffect& effect);

  const std::string& ClassName() const { return className_; }
  const std::string& Name() const { return name_; }

 private:
  std::string className_;
  std::string name_;
  std::string parameters_;  // the parameter blocks, as a document holds them
  double length_ = 0.0;
  int32_t layer_ = 0;
};

}  // namespace Mosa
