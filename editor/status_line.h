// Mosa::CStatusLine: one line along the bottom of the preview, just above
// the timeline's row of boxes, saying what the last command did ("Saved
// demo.dem (19 KB)") or what last went wrong (a file that does not open, a
// shader that does not compile, a reference whose target is gone). A
// message shows for kShownMs and then the line clears; errors are drawn in
// red. It is no control: it takes no clicks and never the focus.
//
// Mosa::CStatusErrors: the debug output while the editor runs. It passes
// everything on unchanged and also shows each error on the status line, so
// that failures reach the user in the window and not only on standard
// error.
#pragma once

#include <cstdint>
#include <string>

#include "engine/zef.h"
#include "platform/services.h"

namespace Mosa {

class CStatusLine {
 public:
  enum class Kind { kNote, kError };
  static constexpr Orka::Zef::CRect kRect{0.3f, 1.0f, 0.672f, 0.7f};
  static constexpr uint32_t kShownMs = 10000;

  // Shows text (its first line, for a message of several) from now on.
  void Say(const std::string& text, Kind kind = Kind::kNote);
  // Shows text as Say does and keeps it for at least holdMs against the
  // errors reported meanwhile (not against what commands say): a deletion's
  // message stays readable while every frame then reports the reference it
  // left without a target.
  void Hold(const std::string& text, Kind kind, uint32_t holdMs);
  // An error the program reports (CStatusErrors): shown as Say does, but
  // during a hold only the newest waits and shows once the hold is over.
  void Report(const std::string& text);
  // The message shown now; empty when none is or it has expired.
  std::string Text() const;
  Kind GetKind() const;
  // Draws the line, when there is one, in the toolkit's drawing state.
  void Draw() const;

  // The line a message becomes: its first non-empty line, without the line
  // end; "(N more lines on standard error)" is added when it had more.
  static std::string OneLine(const std::string& text);

 private:
  // Shows the waiting message once the hold is over.
  void CatchUp() const;

  mutable std::string text_;
  mutable Kind kind_ = Kind::kNote;
  mutable uint32_t since_ = 0;
  mutable uint32_t holdMs_ = 0;  // from since_; 0: no hold
  mutable std::string waiting_;
  mutable Kind waitingKind_ = Kind::kNote;
  mutable uint32_t waitingSince_ = 0;
};

class CStatusErrors : public Orka::Platform::DebugOutput {
 public:
  // next (not owned) receives everything; line (not owned) the errors.
  CStatusErrors(Orka::Platform::DebugOutput& next, CStatusLine& line) : next_(next), line_(line) {}

  void Debug(const std::string& text) override { next_.Debug(text); }
  void Print(const std::string& text) override { next_.Print(text); }
  void Diagnostic(const std::string& text) override { next_.Diagnostic(text); }
  void Error(const std::string& text) override;

 private:
  Orka::Platform::DebugOutput& next_;
  CStatusLine& line_;
};

}  // namespace Mosa
