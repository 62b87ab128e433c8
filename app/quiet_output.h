// CQuietOutput: the debug output of --quiet. The document and scene readers
// and writers trace every record they read or write as an "RD ..." line on
// the standard output; this output leaves those lines out and passes
// everything else on to the output it wraps, unchanged.
#pragma once

#include <string>

#include "platform/services.h"

namespace Orka::App {

class CQuietOutput : public Platform::DebugOutput {
 public:
  // next (not owned) receives what is not left out.
  explicit CQuietOutput(Platform::DebugOutput& next) : next_(next) {}

  void Debug(const std::string& text) override { next_.Debug(text); }
  void Error(const std::string& text) override { next_.Error(text); }
  void Diagnostic(const std::string& text) override { next_.Diagnostic(text); }
  void Print(const std::string& text) override;

  // Whether text is one of the persistence trace's lines.
  static bool IsTrace(const std::string& text);

 private:
  Platform::DebugOutput& next_;
};

}  // namespace Orka::App
