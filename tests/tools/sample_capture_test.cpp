// Capturing the sample demo into an MP4 file (--capture): the streams, their
// length, and a picture against the one --render writes for the same frame
// (within what H.264 changes); a target that cannot be written fails
// cleanly. Skips without a built sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/image_file.h"
#include "platform/output/video_probe.h"
#include "tests/support/child_process.h"
#include "tests/support/test_music.h"

namespace {

using namespace Mosa::Testing;
namespace fs = std::filesystem;

class SampleCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(sample_ + "/demo.dem")) GTEST_SKIP() << "no sample built";
    if (!fs::exists(MosaProgram())) GTEST_SKIP() << "no mosa built";
  }
  ChildOutcome Run(const std::vector<std::string>& offline) {
    std::vector<std::string> args = {MosaProgram(), "--offscreen", "--size", "320x240",
                                     "--dir",       sample_,       "--fps",  "30",
                                     "--frames",    "60"};
    args.insert(args.end(), offline.begin(), offline.end());
    ChildOptions options;
    options.timeoutSeconds = 300;
    return RunChild(args, options);
  }
  const std::string sample_ = std::string(MOSA_BINARY_DIR) + "/sample";
  TempFolder out_;
};

TEST_F(SampleCaptureTest, TwoSecondsWithTheRenderedPicturesAndSound) {
  const std::string video = out_.File("two seconds.mp4");
  const ChildOutcome captured = Run({"--capture", video});
  ASSERT_EQ(captured.exitCode, 0) << captured.err;
  const ChildOutcome rendered = Run({"--render", out_.File("frames")});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  for (const auto& entry : fs::directory_iterator(out_.Path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left behind";

  Orka::Platform::VideoFileInfo info;
  ASSERT_TRUE(Orka::Platform::ProbeVideoFile(video, &info));
  EXPECT_NE(info.container.find("mp4"), std::string::npos) << info.container;
  EXPECT_EQ(info.videoCodec, "h264");
  EXPECT_EQ(info.pixelFormat, "yuv420p");
  EXPECT_EQ(info.width, 320u);
  EXPECT_EQ(info.height, 240u);
  EXPECT_DOUBLE_EQ(info.frameRate, 30.0);
  EXPECT_EQ(info.videoFrames, 60);
  EXPECT_NEAR(info.videoSeconds, 2.0, 1e-6);
  EXPECT_EQ(info.audioCodec, "aac");
  EXPECT_EQ(info.sampleRate, 44100u);
  EXPECT_EQ(info.channels, 2u);
  EXPECT_NEAR(info.audioSeconds, 2.0, 1e-3) << "the sound lasts the rendered span";

  // The sound decodes to the span too, and follows the WAV of --render.
  std::vector<float> sound;
  uint32_t channels = 0;
  ASSERT_TRUE(Orka::Platform::DecodeVideoSound(video, &sound, &channels));
  ASSERT_EQ(channels, 2u);
  ASSERT_EQ(sound.size() / 2, 88200u);
  const std::vector<float> wav = DecodeMusic(out_.File("frames/audio.wav"));
  ASSERT_EQ(wav.size(), sound.size());
  // The beats sit where they sit in the WAV: the loudness of 10 ms windows
  // matches best without a shift (AAC changes the samples, not the time).
  auto envelope = [](const std::vector<float>& stereo) {
    std::vector<double> loudness(stereo.size() / 882);
    for (size_t n = 0; n < loudness.size() * 882; ++n) loudness[n / 882] += stereo[n] * stereo[n];
    return loudness;
  };
  const std::vector<double> a = envelope(sound), b = envelope(wav);
  int best = 99;
  double bestMatch = -1.0;
  for (int shift = -10; shift <= 10; ++shift) {
    double match = 0.0;
    for (int k = 10; k + 10 < int(a.size()); ++k) match += a[k] * b[k + shift];
    if (match > bestMatch) {
      bestMatch = match;
      best = shift;
    }
  }
  EXPECT_EQ(best, 0);
  EXPECT_GT(bestMatch, 0.0) << "the music sounds";

  // Frame 45 (1.5 s, the crystal scene turning) from both outputs.
  Orka::Platform::Image fromVideo, fromPng;
  ASSERT_TRUE(Orka::Platform::DecodeVideoPicture(video, 45, &fromVideo));
  ASSERT_TRUE(Orka::Platform::DecodeImageFile(out_.File("frames/frame_00045.png"), &fromPng));
  ASSERT_EQ(fromVideo.width, fromPng.width);
  ASSERT_EQ(fromVideo.height, fromPng.height);
  double error = 0.0;
  size_t far = 0;
  for (size_t i = 0; i < fromPng.argb.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = int(fromVideo.argb[i] >> shift & 0xFF), b = int(fromPng.argb[i] >> shift & 0xFF);
      error += std::abs(a - b);
      if (std::abs(a - b) > 48) ++far;
    }
  }
  const double mean = error / double(fromPng.argb.size() * 3);
  EXPECT_LT(mean, 6.0) << "mean difference per channel";
  EXPECT_LT(far, fromPng.argb.size() * 3 / 30) << "channels far off";
  // Another frame is another picture: the comparison sees the difference.
  Orka::Platform::Image other;
  ASSERT_TRUE(Orka::Platform::DecodeImageFile(out_.File("frames/frame_00000.png"), &other));
  double otherError = 0.0;
  for (size_t i = 0; i < other.argb.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      otherError += std::abs(int(fromVideo.argb[i] >> shift & 0xFF) - int(other.argb[i] >> shift & 0xFF));
  EXPECT_GT(otherError / double(other.argb.size() * 3), mean * 2);
}

TEST_F(SampleCaptureTest, AnUnwritableTargetFailsAndLeavesNothing) {
  std::ofstream(out_.File("plain file")) << "not a folder";
  fs::create_directory(out_.File("a folder.mp4"));
  for (const std::string& target :
       {out_.File("plain file/video.mp4"), out_.File("missing/video.mp4"), out_.File("a folder.mp4")}) {
    SCOPED_TRACE(target);
    const ChildOutcome outcome = Run({"--capture", target});
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.err.find("Cannot capture to \"" + target + "\""), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(fs::is_regular_file(target));
  }
  // Nothing else appeared either.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(out_.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2u);
}

}  // namespace
