// The program's command-line options.
#include <gtest/gtest.h>

#include "app/program_options.h"

namespace Orka::App {
namespace {

TEST(ProgramOptionsTest, NoArgumentsPlaysFullScreenAtTheSuggestedSizeHere) {
  CProgramOptions options;
  options.windowed = true;  // overwritten
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({}, &options, &error));
  EXPECT_FALSE(options.windowed);
  EXPECT_FALSE(options.edit);
  EXPECT_FALSE(options.offscreen);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.listClasses);
  EXPECT_EQ(options.width, 0u);
  EXPECT_TRUE(options.dir.empty());
  EXPECT_TRUE(options.renderDir.empty());
  EXPECT_TRUE(options.profileFile.empty());
}

TEST(ProgramOptionsTest, ReadsEveryOption) {
  CProgramOptions options;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({"--windowed", "--edit", "--size", "1600x900", "--dir",
                                   "samples", "--offscreen", "--render", "out", "--fps", "30",
                                   "--frames", "90", "--list-classes", "--profile", "p.csv"},
                                  &options, &error))
      << error;
  EXPECT_TRUE(options.windowed);
  EXPECT_TRUE(options.edit);
  EXPECT_EQ(options.width, 1600u);
  EXPECT_EQ(options.height, 900u);
  EXPECT_EQ(options.dir, "samples");
  EXPECT_TRUE(options.offscreen);
  EXPECT_EQ(options.renderDir, "out");
  EXPECT_EQ(options.fps, 30u);
  EXPECT_EQ(options.frames, 90u);
  EXPECT_TRUE(options.listClasses);
  EXPECT_EQ(options.profileFile, "p.csv");
}

TEST(ProgramOptionsTest, CaptureTakesAFileAndTheOfflineOptions) {
  CProgramOptions options;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({"--capture", "demo.mp4", "--fps", "60", "--frames", "120"},
                                  &options, &error))
      << error;
  EXPECT_EQ(options.captureFile, "demo.mp4");
  EXPECT_TRUE(options.renderDir.empty());
  EXPECT_EQ(options.fps, 60u);
  EXPECT_EQ(options.frames, 120u);
}

TEST(ProgramOptionsTest, HelpIsRecognised) {
  CProgramOptions options;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({"--help"}, &options, &error));
  EXPECT_TRUE(options.help);
  const std::string usage = ProgramUsage("mosa");
  for (const char* option : {"--edit", "--windowed", "--size", "--dir", "--offscreen", "--render",
                             "--capture", "--fps", "--frames", "--profile", "--list-classes",
                             "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(ProgramOptionsTest, RejectsBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"windowed"},
      {"--size"},
      {"--size", "1600"},
      {"--size", "1600x"},
      {"--size", "x900"},
      {"--size", "0x900"},
      {"--size", "-1600x900"},
      {"--size", "1600x900x2"},
      {"--size", "99999x900"},
      {"--size", "16o0x900"},
      {"--dir"},
      {"--dir", ""},
      {"--render", "out"},              // needs --fps
      {"--render"},
      {"--fps", "30"},                  // needs --render
      {"--frames", "10"},               // needs --render
      {"--render", "out", "--fps", "0"},
      {"--render", "out", "--fps", "30fps"},
      {"--render", "out", "--fps", "99999999999999999999"},
      {"--render", "out", "--fps", "30", "--frames", "-5"},
      {"--render", "out", "--fps", "30", "--frames"},
      {"--capture"},
      {"--capture", ""},
      {"--capture", "out.mp4"},                                     // needs --fps
      {"--capture", "out.mp4", "--render", "out", "--fps", "30"},  // one or the other
      {"--profile"},
      {"--profile", ""},
  };
  for (const auto& args : cases) {
    CProgramOptions options;
    std::string error;
    std::string joined;
    for (const auto& arg : args) joined += arg + " ";
    EXPECT_FALSE(ParseProgramOptions(args, &options, &error)) << joined;
    EXPECT_FALSE(error.empty()) << joined;
  }
}

}  // namespace
}  // namespace Orka::App
