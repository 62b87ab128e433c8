// The sample demo as a user first meets it: the program plays it in a real
// window (Xvfb) with its music on SDL's dummy audio driver, and the music
// stays in step with the demo clock; and an offline rendering of the whole
// sample keeps the music in step with the frames. Skips without Xvfb or a
// built sample.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/audio/offline_audio.h"
#include "platform/window/sdl_framework.h"
#include "tests/support/child_process.h"

namespace {

using namespace Mosa::Testing;

std::string SampleFolder() { return std::string(MOSA_BINARY_DIR) + "/sample"; }

bool HaveSampleWithMusic() {
  return std::filesystem::exists(SampleFolder() + "/demo.dem") &&
         std::filesystem::exists(SampleFolder() + "/Moon Pulse.mp3") &&
         std::filesystem::exists(MosaProgram());
}

// Five seconds in real time. The stream starts a frame after the clock: a
// first frame slower than a tenth of a second (a busy machine) has the
// first drift check move it once; after that it stays in step.
TEST(SamplePlayback, FiveSecondsWithMusicStayInStep) {
  if (!HaveSampleWithMusic()) GTEST_SKIP() << "no sample with music or no mosa built";
  XvfbDisplay display;
  if (!display.Available()) GTEST_SKIP() << "no Xvfb server";

  ChildOptions options;
  options.env = {"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  options.timeoutSeconds = 120;
  ChildProcess program;
  ASSERT_TRUE(program.Start({MosaProgram(), "--dir", SampleFolder(), "--windowed"}, options));

  // The document's load prints its "RD " lines; the demo clock starts on
  // the frame after.
  ASSERT_TRUE(program.WaitForOutput("RD ", 60)) << program.ErrSoFar();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ASSERT_TRUE(program.Running()) << "the sample is longer than five seconds:\n"
                                 << program.ErrSoFar();
  const std::string err = program.ErrSoFar();
  program.Kill();
  EXPECT_LE(CountOccurrences(err, "BASS DESYNC!"), 1) << "out of step after the start:\n" << err;
}

// The whole sample rendered offline, at a rate whose step is a tenth of a
// second and at a common one: on the fixed clock the music starts where
// the frames are and never has to be moved.
class SampleOfflineRender : public ::testing::TestWithParam<int> {};

TEST_P(SampleOfflineRender, MusicNeverLeavesTheFrames) {
  if (!HaveSampleWithMusic()) GTEST_SKIP() << "no sample with music or no mosa built";
  const int fps = GetParam();
  TempFolder out;
  ChildOptions options;
  options.unsetEnv = {"DISPLAY"};
  options.timeoutSeconds = 590;
  const ChildOutcome outcome =
      RunChild({MosaProgram(), "--offscreen", "--size", "160x120", "--dir", SampleFolder(),
                "--render", out.Path(), "--fps", std::to_string(fps)},
               options);
  ASSERT_FALSE(outcome.timedOut);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
  // The sample's "main" lasts 30.72 s: the render ended with it.
  EXPECT_TRUE(std::filesystem::exists(out.File(Orka::Platform::OfflineFrameName(30 * fps))));
  EXPECT_GT(std::filesystem::file_size(out.File(Orka::Platform::kOfflineAudioName)), 1000u);
  EXPECT_EQ(CountOccurrences(outcome.err, "BASS DESYNC!"), 0) << outcome.err.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleOfflineRender, ::testing::Values(10, 30),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
