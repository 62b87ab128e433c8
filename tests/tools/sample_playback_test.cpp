// The sample demo as a user first meets it: the program plays it in a real
// window (Xvfb) with its music on SDL's dummy audio driver, and the music
// stays in step with the demo clock: no "BASS DESYNC!" after the first
// second of five. Skips without Xvfb or a built sample.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/child_process.h"

namespace {

using namespace Mosa::Testing;

TEST(SamplePlayback, FiveSecondsWithMusicStayInStep) {
  const std::string sample = std::string(MOSA_BINARY_DIR) + "/sample";
  if (!std::filesystem::exists(sample + "/demo.dem")) GTEST_SKIP() << "no sample built";
  if (!std::filesystem::exists(sample + "/Moon Pulse.mp3")) GTEST_SKIP() << "sample without music";
  if (!std::filesystem::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  XvfbDisplay display;
  if (!display.Available()) GTEST_SKIP() << "no Xvfb server";

  ChildOptions options;
  options.env = {"DISPLAY=" + display.Display(), "SDL_AUDIODRIVER=dummy"};
  options.timeoutSeconds = 60;
  ChildProcess program;
  ASSERT_TRUE(program.Start({MosaProgram(), "--dir", sample, "--windowed"}, options));

  // The document's load prints its "RD " lines; the demo clock starts on
  // the frame after.
  ASSERT_TRUE(program.WaitForOutput("RD ", 30)) << program.ErrSoFar();
  const auto loaded = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(loaded + std::chrono::seconds(1));
  const int early = CountOccurrences(program.ErrSoFar(), "BASS DESYNC!");
  std::this_thread::sleep_until(loaded + std::chrono::seconds(6));
  ASSERT_TRUE(program.Running()) << "the sample is longer than six seconds:\n"
                                 << program.ErrSoFar();
  const std::string err = program.ErrSoFar();
  program.Kill();
  EXPECT_EQ(CountOccurrences(err, "BASS DESYNC!"), early) << "out of step after the first second:\n" << err;
}

}  // namespace
