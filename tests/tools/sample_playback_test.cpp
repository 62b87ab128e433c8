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

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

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
  using Clock = std::chrono::steady_clock;
  const auto limit = Clock::now() + std::chrono::seconds(30);
  while (program.OutSoFar().find("RD ") == std::string::npos && program.Running() &&
         Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto loaded = Clock::now();
  ASSERT_TRUE(program.Running()) << program.ErrSoFar();
  std::this_thread::sleep_until(loaded + std::chrono::seconds(1));
  const int early = CountOf(program.ErrSoFar(), "BASS DESYNC!");
  std::this_thread::sleep_until(loaded + std::chrono::seconds(6));
  ASSERT_TRUE(program.Running()) << "the sample is longer than six seconds:\n"
                                 << program.ErrSoFar();
  const std::string err = program.ErrSoFar();
  program.Kill();
  EXPECT_EQ(CountOf(err, "BASS DESYNC!"), early) << "out of step after the first second:\n" << err;
}

}  // namespace
