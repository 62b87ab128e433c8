// The window title with the mark of unsaved edits.
#include "editor/dirty_title.h"

#include <string_view>
#include <utility>

namespace Mosa {

CDirtyTitle::CDirtyTitle(Orka::Platform::WindowTitle& next, std::function<bool()> dirty)
    : next_(next), dirty_(std::move(dirty)) {}

std::string CDirtyTitle::Get() {
  std::string shown = next_.Get();
  const std::string_view mark = kMark;
  if (marked_ && shown.ends_with(mark)) shown.resize(shown.size() - mark.size());
  return shown;
}

void CDirtyTitle::Set(const std::string& title) {
  marked_ = dirty_ && dirty_();
  next_.Set(marked_ ? title + kMark : title);
}

void CDirtyTitle::Refresh() {
  const bool marked = dirty_ && dirty_();
  if (marked == marked_) return;
  const std::string title = Get();
  marked_ = marked;
  next_.Set(marked_ ? title + kMark : title);
}

}  // namespace Mosa
