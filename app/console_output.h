// CConsoleOutput: the debug output as the terminal that started the program
// sees it. Diagnostics (developer chatter) are left out unless asked for
// (--verbose, or MOSA_VERBOSE set to anything but "" or "0"); an error is
// passed on, but the same text again within a second is not, so a failure
// that repeats every frame reads as one line a second instead of flooding
// the terminal. Plain debug text and the printed stream pass unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/services.h"

namespace Orka::App {

class CConsoleOutput : public Platform::DebugOutput {
 public:
  // next (not owned) receives what passes.
  CConsoleOutput(Platform::DebugOutput& next, bool verbose) : next_(next), verbose_(verbose) {}

  void Debug(const std::string& text) override { next_.Debug(text); }
  void Print(const std::string& text) override { next_.Print(text); }
  void Error(const std::string& text) override;
  void Diagnostic(const std::string& text) override;

  // Whether the environment asks for the diagnostics (MOSA_VERBOSE).
  static bool VerboseFromEnvironment();

  // The shortest time between two passes of the same error.
  static constexpr uint32_t kRepeatMs = 1000;

 private:
  Platform::DebugOutput& next_;
  bool verbose_;
  // When each recent error text last passed. Bounded: a stream of distinct
  // texts (a file name that counts up) clears it rather than growing.
  std::unordered_map<std::string, uint32_t> lastPassed_;
  static constexpr size_t kRememberedErrors = 256;
};

}  // namespace Orka::App
