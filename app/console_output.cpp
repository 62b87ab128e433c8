// The terminal's view of the debug output: diagnostics on request, errors
// at most once a second each.
#include "app/console_output.h"

#include <cstdlib>

namespace Orka::App {

void CConsoleOutput::Error(const std::string& text) {
  const uint32_t now = Platform::GetTimer().Milliseconds();
  auto found = lastPassed_.find(text);
  if (found != lastPassed_.end()) {
    if (now - found->second < kRepeatMs) return;  // unsigned: survives the timer's wrap
    found->second = now;
  } else {
    if (lastPassed_.size() >= kRememberedErrors) lastPassed_.clear();
    lastPassed_.emplace(text, now);
  }
  next_.Error(text);
}

void CConsoleOutput::Diagnostic(const std::string& text) {
  if (verbose_) next_.Diagnostic(text);
}

bool CConsoleOutput::VerboseFromEnvironment() {
  const char* value = std::getenv("MOSA_VERBOSE");
  return value && *value && std::string(value) != "0";
}

}  // namespace Orka::App
