// The sample demo as a user first meets it: the program plays it in a real
// window (Xvfb) with its music on SDL's dummy audio driver, and the music
// stays in step with the demo clock; and an offline rendering of the whole
// sample keeps the music in step with the frames, from the start and from
// a later start time. Skips without Xvfb or a built sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/offline_audio.h"
#include "platform/window/sdl_framework.h"
#include "tests/support/child_process.h"
#include "tests/support/test_music.h"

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

// The sample rendered headless into out at fps, with extra options.
ChildOutcome RenderSample(const TempFolder& out, int fps, const std::vector<std::string>& extra) {
  ChildOptions options;
  options.unsetEnv = {"DISPLAY"};
  options.timeoutSeconds = 590;
  std::vector<std::string> argv = {MosaProgram(), "--offscreen", "--size", "160x120",
                                   "--dir", SampleFolder(), "--render", out.Path(),
                                   "--fps", std::to_string(fps)};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return RunChild(argv, options);
}

TEST_P(SampleOfflineRender, MusicNeverLeavesTheFrames) {
  if (!HaveSampleWithMusic()) GTEST_SKIP() << "no sample with music or no mosa built";
  const int fps = GetParam();
  TempFolder out;
  const ChildOutcome outcome = RenderSample(out, fps, {});
  ASSERT_FALSE(outcome.timedOut);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
  // The sample's "main" lasts 30.72 s: the render ended with it.
  EXPECT_TRUE(std::filesystem::exists(out.File(Orka::Platform::OfflineFrameName(30 * fps))));
  EXPECT_GT(std::filesystem::file_size(out.File(Orka::Platform::kOfflineAudioName)), 1000u);
  EXPECT_EQ(CountOccurrences(outcome.err, "BASS DESYNC!"), 0) << outcome.err.substr(0, 2000);
}

// Rendered from 20 s on: the sound track is the music from 20 s on, from its
// first frame, and the music never has to be moved.
TEST(SampleOfflineRenderFromAStart, TheSoundTrackIsTheMusicFromThere) {
  if (!HaveSampleWithMusic()) GTEST_SKIP() << "no sample with music or no mosa built";
  constexpr double kStart = 20.0;
  TempFolder out;
  const ChildOutcome outcome = RenderSample(out, 30, {"--frames", "30", "--start", "20"});
  ASSERT_FALSE(outcome.timedOut);
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err.substr(0, 2000);
  EXPECT_EQ(CountOccurrences(outcome.err, "BASS DESYNC!"), 0) << outcome.err.substr(0, 2000);

  const std::vector<float> track = DecodeMusic(out.File(Orka::Platform::kOfflineAudioName));
  const std::vector<float> music = DecodeMusic(SampleFolder() + "/Moon Pulse.mp3");
  const size_t start = static_cast<size_t>(kStart * 44100) * 2;
  // The track holds one second; the music starts on the second frame.
  ASSERT_GE(track.size(), size_t{44100} * 2 - 8);
  ASSERT_GT(music.size(), start + track.size());
  // The best match within 10 ms of 20 s (the decoders' seeks may differ by
  // a few samples), over what follows the first frame.
  const size_t from = 44100 / 30 * 2 * 2;
  double best = 1e9, loudest = 0.0;
  long bestLag = 0;
  for (long lag = -441; lag <= 441; ++lag) {
    double error = 0.0;
    for (size_t i = from; i < track.size(); ++i) {
      const float wanted = music[static_cast<size_t>(static_cast<long>(start + i) + 2 * lag)];
      error += std::fabs(track[i] - wanted);
      if (lag == 0) loudest = std::max(loudest, static_cast<double>(std::fabs(wanted)));
    }
    error /= static_cast<double>(track.size() - from);
    if (error < best) {
      best = error;
      bestLag = lag;
    }
  }
  EXPECT_GT(loudest, 0.05) << "the music plays there";
  EXPECT_LT(best, 1.0e-4) << "the track is the music from " << kStart << " s on (lag " << bestLag
                          << " samples)";
}

INSTANTIATE_TEST_SUITE_P(Rates, SampleOfflineRender, ::testing::Values(10, 30),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
