// Mosa::CDirtyTitle: the window title while the editor runs. It passes the
// titles others set (undo and redo, the demo build) on to the window and
// appends " *" to whatever the title says while the demo has edits that no
// save has seen.
#pragma once

#include <functional>
#include <string>

#include "platform/services.h"

namespace Mosa {

class CDirtyTitle : public Orka::Platform::WindowTitle {
 public:
  static constexpr const char* kMark = " *";

  // next (not owned) is the window's title; dirty tells whether the mark
  // belongs there.
  CDirtyTitle(Orka::Platform::WindowTitle& next, std::function<bool()> dirty);

  // The title as its setter gave it; the window shows it with the mark.
  void Set(const std::string& title) override;
  // The window's title without the mark, so that code that reads the title
  // and sets it again never doubles the mark. (The window may have got its
  // first title without this object: it is read from the window.)
  std::string Get() override;

  // Puts the mark on or takes it off when the demo's state changed; the
  // window hears only of changes.
  void Refresh();

 private:
  Orka::Platform::WindowTitle& next_;
  std::function<bool()> dirty_;
  // Whether the window shows the mark now.
  bool marked_ = false;
};

}  // namespace Mosa
