// The program's command-line options.
#include <gtest/gtest.h>

#include "app/program_options.h"

namespace Orka::App {
namespace {

// ParseProgramOptions is called directly on argument lists without the program name, and the tests
// check the fields it sets and its error text. It returns true when the list is accepted, and
// false with a message when it is not. The tests go from the defaults through accepted
// combinations to the usage text and the refused lists. In the tests that loop over argument
// lists, each list gets fresh options and a fresh error string, so nothing carries over from one
// to the next.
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
  // 0 stands for no --size given. It cannot come from the command line, since a width of 0 is
  // refused ("0x900" in RejectsBadArguments).
  EXPECT_EQ(options.width, 0u);
  EXPECT_TRUE(options.dir.empty());
  EXPECT_TRUE(options.renderDir.empty());
  EXPECT_TRUE(options.profileFile.empty());
  EXPECT_FALSE(options.loop);
  EXPECT_EQ(options.start, 0.0);
  EXPECT_FALSE(options.quiet);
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

// --capture meets the need of --fps and --frames for an output, just as --render does. renderDir
// has to stay empty, because the two outputs exclude each other.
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

TEST(ProgramOptionsTest, PlaybackOptionsLiveAndOffline) {
  struct Case {
    std::vector<std::string> args;
    bool loop;
    double start;
    bool quiet;
  };
  // A start may lack the digits on one side of the point: ".25" gives 0.25 and "3." gives 3.0.
  // 10000000 is accepted while 10000000.5 is refused in RejectsBadArguments, which pins down the
  // upper end of the range.
  const Case cases[] = {
      {{"--loop"}, true, 0.0, false},
      {{"--start", "12.5"}, false, 12.5, false},
      {{"--start", "0"}, false, 0.0, false},
      {{"--start", "7"}, false, 7.0, false},
      {{"--start", ".25"}, false, 0.25, false},
      {{"--start", "3."}, false, 3.0, false},
      {{"--start", "10000000"}, false, 1.0e7, false},
      {{"--quiet"}, false, 0.0, true},
      {{"--edit", "--loop", "--start", "4"}, true, 4.0, false},
      // Offline output renders from the start time; a loop ends with --frames.
      {{"--render", "out", "--fps", "30", "--start", "2.5", "--quiet"}, false, 2.5, true},
      {{"--capture", "a.mp4", "--fps", "30", "--frames", "90", "--loop"}, true, 0.0, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& arg : c.args) joined += arg + " ";
    CProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(c.args, &options, &error)) << joined << error;
    EXPECT_EQ(options.loop, c.loop) << joined;
    EXPECT_DOUBLE_EQ(options.start, c.start) << joined;
    EXPECT_EQ(options.quiet, c.quiet) << joined;
  }
}

TEST(ProgramOptionsTest, AnOfflineLoopWithoutAFrameCountIsRefusedAsEndless) {
  // --loop comes last in one list and first in the other, so the refusal cannot depend on the
  // order: it has to take the whole list into account. With "--frames", "90" the same kind of
  // capture is accepted in the test above.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--render", "out", "--fps", "30", "--loop"},
        std::vector<std::string>{"--loop", "--capture", "a.mp4", "--fps", "30"}}) {
    CProgramOptions options;
    std::string error;
    EXPECT_FALSE(ParseProgramOptions(args, &options, &error));
    EXPECT_NE(error.find("never ends"), std::string::npos) << error;
    EXPECT_NE(error.find("--frames"), std::string::npos) << error;
  }
}

TEST(ProgramOptionsTest, HelpIsRecognised) {
  CProgramOptions options;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({"--help"}, &options, &error));
  EXPECT_TRUE(options.help);
  const std::string usage = ProgramUsage("mosa");
  for (const char* option : {"--edit", "--windowed", "--size", "--dir", "--offscreen", "--render",
                             "--capture", "--fps", "--frames", "--profile", "--list-classes",
                             "--help", "--loop", "--start", "--quiet"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The keys, each with what it does.
  for (const char* key : {"Space                 pause and resume",
                          "Left, Right           one second back, on (with Shift: ten seconds)",
                          "Home                  back to the start",
                          "F1                    show or hide demo time, frame rate and frame time",
                          "Escape                quit"}) {
    // The match is exact, padding included: a change in the width of the key column of the usage
    // text makes this fail even when the words stay the same.
    EXPECT_NE(usage.find(key), std::string::npos) << key;
  }
}

TEST(ProgramOptionsTest, RejectsBadArguments) {
  // A size needs two positive whole numbers around a single x, so "16o0" with its letter o and a
  // third number both fail. Several of the start values, such as "1e3", "nan", "0x10" and " 1",
  // are ones strtod would take, so a start has to be checked as plain digits with at most one
  // point. The twenty nines exceed the largest 64-bit number, about 1.8e19, and must be refused
  // rather than wrap round.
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
      {"--start"},
      {"--start", ""},
      {"--start", "-1"},
      {"--start", "+1"},
      {"--start", "1e3"},
      {"--start", "1,5"},
      {"--start", "1.2.3"},
      {"--start", "."},
      {"--start", "nan"},
      {"--start", "inf"},
      {"--start", " 1"},
      {"--start", "12s"},
      {"--start", "0x10"},
      {"--start", "10000000.5"},
      {"--start", "99999999999999999999"},
  };
  for (const auto& args : cases) {
    CProgramOptions options;
    std::string error;
    std::string joined;
    for (const auto& arg : args) joined += arg + " ";
    // EXPECT rather than ASSERT lets one run report every list that is wrongly accepted.
    EXPECT_FALSE(ParseProgramOptions(args, &options, &error)) << joined;
    EXPECT_FALSE(error.empty()) << joined;
  }
}

TEST(ProgramOptionsTest, VerboseAsksForTheDiagnostics) {
  CProgramOptions options;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({}, &options, &error));
  EXPECT_FALSE(options.verbose);
  ASSERT_TRUE(ParseProgramOptions({"--verbose"}, &options, &error)) << error;
  EXPECT_TRUE(options.verbose);
}

// --dir moves where the demo is read from; the output stays where the
// command was run.
TEST(ProgramOptionsTest, RelativeOutputPathsAreTakenFromTheFolderTheCommandRunsIn) {
  struct Case {
    std::vector<std::string> args;
    std::string renderDir, captureFile, profileFile;
  };
  const Case cases[] = {
      {{"--render", "out", "--fps", "30", "--profile", "p.csv"}, "/home/me/out", "", "/home/me/p.csv"},
      {{"--capture", "clips/a.mp4", "--fps", "30"}, "", "/home/me/clips/a.mp4", ""},
      {{"--render", "/tmp/out", "--fps", "30", "--profile", "/tmp/p.csv"}, "/tmp/out", "", "/tmp/p.csv"},
      {{"--dir", "demo", "--capture", "../a.mp4", "--fps", "30"}, "", "/home/me/../a.mp4", ""},
  };
  for (const Case& c : cases) {
    CProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(c.args, &options, &error)) << error;
    const std::string dir = options.dir;
    AnchorOutputPaths(&options, "/home/me");
    EXPECT_EQ(options.renderDir, c.renderDir);
    EXPECT_EQ(options.captureFile, c.captureFile);
    EXPECT_EQ(options.profileFile, c.profileFile);
    EXPECT_EQ(options.dir, dir);  // the demo folder itself stays as given
  }
}

}  // namespace
}  // namespace Orka::App

namespace Orka::App {
namespace {

TEST(ProgramOptionsTest, SyncTakesAnAddressUnlessAnOptionFollows) {
  struct Case {
    std::vector<std::string> args;
    bool sync;
    std::string address;
    bool windowed;
  };
  const Case cases[] = {
      {{"--sync"}, true, "localhost:1338", false},
      {{"--sync", "--windowed"}, true, "localhost:1338", true},
      {{"--sync", "10.1.2.3:4000", "--windowed"}, true, "10.1.2.3:4000", true},
      {{"--edit", "--sync", "tracker"}, true, "tracker", false},
      {{"--windowed"}, false, "localhost:1338", true},
  };
  for (const Case& c : cases) {
    CProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(c.args, &options, &error)) << error;
    EXPECT_EQ(options.sync, c.sync);
    EXPECT_EQ(options.syncAddress, c.address);
    EXPECT_EQ(options.windowed, c.windowed);
  }
  CProgramOptions options;
  std::string error;
  ASSERT_TRUE(ParseProgramOptions({"--sync-bpm", "97.5", "--sync-rows-per-beat", "6"}, &options, &error));
  EXPECT_EQ(options.syncBpm, 97.5);
  EXPECT_EQ(options.syncRowsPerBeat, 6u);
  ASSERT_TRUE(ParseProgramOptions({}, &options, &error));
  EXPECT_FALSE(options.syncBpm.has_value());
  EXPECT_FALSE(options.syncRowsPerBeat.has_value());
}

TEST(ProgramOptionsTest, RejectsBadSyncArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--sync", "host:0"}, "--sync: the port"},
      {{"--sync", "host:99999"}, "--sync: the port"},
      {{"--sync-bpm"}, "--sync-bpm needs"},
      {{"--sync-bpm", "0"}, "--sync-bpm needs"},
      {{"--sync-bpm", "-5"}, "--sync-bpm needs"},
      {{"--sync-bpm", "20000"}, "--sync-bpm needs"},
      {{"--sync-rows-per-beat", "0"}, "--sync-rows-per-beat needs"},
      {{"--sync-rows-per-beat", "2.5"}, "--sync-rows-per-beat needs"},
      {{"--sync-rows-per-beat", "2000"}, "--sync-rows-per-beat needs"},
      {{"--sync", "--render", "out", "--fps", "30"}, "--sync follows a tracker live"},
  };
  for (const Case& c : cases) {
    CProgramOptions options;
    std::string error;
    EXPECT_FALSE(ParseProgramOptions(c.args, &options, &error)) << c.args[0];
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace Orka::App
