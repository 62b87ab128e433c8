// The debug output of --quiet: the "RD ..." trace of reading and writing is
// left out, every other text goes on unchanged and in order.
#include "app/quiet_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/recording_services.h"

namespace Orka::App {
namespace {

using ::testing::ElementsAre;

TEST(QuietOutputTest, LeavesOutTheTraceOfReadingAndWritingAndNothingElse) {
  Platform::RecordingDebugOutput recorded;
  CQuietOutput quiet(recorded);
  struct Case {
    const char* text;
    bool printed;  // reaches the wrapped output's Print
  };
  const Case cases[] = {
      {"RD attributed object \n", false},
      {"RD class Orka::Objects::CScene\n", false},
      {"RD array of type class Orka::Objects::CModel(2)\n\n", false},
      {"RD array of pointers of type class Mosa::IEffect(3)\n\n", false},
      {"RD type float\n", false},
      {"Reading texture file photo.png\n", true},
      {"RDX is not the trace\n", true},
      {"rd lower case\n", true},
      {" RD indented\n", true},
      {"RD", true},  // no space: not a trace line
      {"\n", true},
      {"", true},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    quiet.Print(c.text);
    if (c.printed) expected.push_back(c.text);
    EXPECT_EQ(CQuietOutput::IsTrace(c.text), !c.printed) << c.text;
  }
  EXPECT_EQ(recorded.printed, expected);

  // The diagnostics all pass, whatever they say.
  quiet.Debug("RD on the error stream\n");
  quiet.Debug("BASS DESYNC!\n");
  EXPECT_THAT(recorded.debug, ElementsAre("RD on the error stream\n", "BASS DESYNC!\n"));
}

}  // namespace
}  // namespace Orka::App
