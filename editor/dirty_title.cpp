// The window title with the mark of unsaved edits.
#include "editor/dirty_title.h"

#include <utility>

namespace Mosa {

CDirtyTitle::CDirtyTitle(Orka::Platform::WindowTitle& next, std::function<bool()> dirty)
    : next_(next), dirty_(std::move(dirty)), title_(next.Get()), shown_(title_) {
  Refresh();
}

void CDirtyTitle::Set(const std::string& title) {
  title_ = title;
  marked_ = dirty_ && dirty_();
  Show();
}

void CDirtyTitle::Refresh() {
  const bool marked = dirty_ && dirty_();
  if (marked == marked_) return;
  marked_ = marked;
  Show();
}

void CDirtyTitle::Show() {
  shown_ = marked_ ? title_ + kMark : title_;
  next_.Set(shown_);
}

}  // namespace Mosa
