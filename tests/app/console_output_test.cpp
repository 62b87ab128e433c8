// The terminal's view of the debug output: developer diagnostics only on
// request, each error text at most once a second, everything else as given.
#include "app/console_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/services/recording_services.h"

namespace Orka::App {
namespace {

using ::testing::ElementsAre;

TEST(ConsoleOutputTest, DiagnosticsPassOnlyWhenVerbose) {
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    Platform::ScopedRecordingServices services;
    Platform::RecordingDebugOutput terminal;
    CConsoleOutput console(terminal, verbose);
    console.Diagnostic("NO 2DATA CONVERSION IN CASCIIConversor<int>\n");
    console.Debug("Rendered 21 frames\n");
    console.Error("ERROR: image file a.png cannot be decoded\n");
    console.Print("RD type float\n");
    std::vector<std::string> expected;
    if (verbose) expected.push_back("NO 2DATA CONVERSION IN CASCIIConversor<int>\n");
    expected.push_back("Rendered 21 frames\n");
    expected.push_back("ERROR: image file a.png cannot be decoded\n");
    EXPECT_EQ(terminal.debug, expected);
    EXPECT_THAT(terminal.printed, ElementsAre("RD type float\n"));
  }
}

TEST(ConsoleOutputTest, AnErrorRepeatsAtMostOnceASecond) {
  Platform::ScopedRecordingServices services;
  Platform::RecordingDebugOutput terminal;
  CConsoleOutput console(terminal, false);
  const std::string unknown = "Error, unknown virtualvariable\n";
  const std::string other = "ERROR: texture file t.png does not load; the last picture stays\n";
  struct Step {
    uint32_t advanceMs;
    std::string text;
    bool passes;
  };
  const Step steps[] = {
      {0, unknown, true},
      {16, unknown, false},   // the next frame
      {0, other, true},       // another text is its own
      {983, unknown, false},  // 999 ms after the first
      {1, unknown, true},     // a second after it
      {500, other, false},
      {500, other, true},
  };
  std::vector<std::string> expected;
  services.timer.Set(0xFFFFFF00u);  // the timer wraps on the way
  for (const Step& step : steps) {
    services.timer.Advance(step.advanceMs);
    console.Error(step.text);
    if (step.passes) expected.push_back(step.text);
  }
  EXPECT_EQ(terminal.debug, expected);
}

TEST(ConsoleOutputTest, ManyDistinctErrorsAllPassAndAreNotHoardedForEver) {
  Platform::ScopedRecordingServices services;
  Platform::RecordingDebugOutput terminal;
  CConsoleOutput console(terminal, false);
  for (int i = 0; i < 1000; ++i) console.Error("ERROR: file " + std::to_string(i) + "\n");
  EXPECT_EQ(terminal.debug.size(), 1000u);
}

TEST(ConsoleOutputTest, TheEnvironmentAsksForDiagnostics) {
  struct Case {
    const char* value;  // null: unset
    bool verbose;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    if (c.value)
      setenv("MOSA_VERBOSE", c.value, 1);
    else
      unsetenv("MOSA_VERBOSE");
    EXPECT_EQ(CConsoleOutput::VerboseFromEnvironment(), c.verbose) << (c.value ? c.value : "unset");
  }
  unsetenv("MOSA_VERBOSE");
}

}  // namespace
}  // namespace Orka::App
