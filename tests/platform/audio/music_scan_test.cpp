// Reading a whole music file for its picture: the waveform buckets of a
// known tone, mono and stereo, the band readings against the spectrum the
// mixer gives while the file plays, and the files and settings that give
// nothing.
#include "platform/audio/music_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stop_token>
#include <string>

#include "platform/services/recording_services.h"
#include "tests/platform/audio/audio_fixture.h"

namespace Orka::Platform::AudioTesting {
namespace {

class MusicScanTest : public AudioFixture {
 protected:
  static void SetUpTestSuite() {
    AudioFixture::SetUpTestSuite();
    if (!made_) return;
    using Mosa::Testing::MakeSynth;
    // 440 Hz at half of full scale for a second, then a second of silence.
    const std::vector<std::string> tone = {"sine", "440", "vol", "0.5", "pad", "0", "1"};
    toneMade_ = MakeSynth(File("tone_mono.wav"), 1.0, tone, 44100, 1) &&
                MakeSynth(File("tone_stereo.wav"), 1.0, tone, 44100, 2) &&
                MakeSynth(File("tone_mono_22050.wav"), 1.0, tone, 22050, 1);
  }
  void SetUp() override {
    AudioFixture::SetUp();
    if (!toneMade_) GTEST_SKIP() << "sox could not make the tones";
  }

  static inline bool toneMade_ = false;
};

struct ToneCase {
  const char* file;
};

class MusicScanToneTest : public MusicScanTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(MusicScanToneTest, ASecondOfHalfScaleToneThenASecondOfSilence) {
  MusicScanSettings settings;
  settings.bucketFrames = 441;
  settings.step = 1.0 / 60.0;
  settings.band = 5;  // 430.7 Hz, next to the tone
  MusicScan scan;
  ASSERT_TRUE(ScanMusicFile(File(GetParam().file), settings, &scan));

  EXPECT_EQ(scan.frames, 88200u);
  EXPECT_EQ(scan.bucketFrames, 441u);
  ASSERT_EQ(scan.low.size(), 200u);
  ASSERT_EQ(scan.high.size(), 200u);
  for (size_t b = 0; b < 100; ++b) {
    EXPECT_NEAR(scan.high[b], 0.5f, 0.01f) << b;
    EXPECT_NEAR(scan.low[b], -0.5f, 0.01f) << b;
  }
  // The resampled file rings on for a sample or two past the second.
  for (size_t b = 101; b < 200; ++b) {
    EXPECT_NEAR(scan.high[b], 0.0f, 1e-4f) << b;
    EXPECT_NEAR(scan.low[b], 0.0f, 1e-4f) << b;
  }

  // One reading every 735 frames, from the start to the end itself.
  EXPECT_EQ(scan.step, settings.step);
  ASSERT_EQ(scan.bands.size(), 121u);
  EXPECT_EQ(scan.bands[0], 0.0f) << "nothing before the start";
  for (size_t k = 1; k <= 60; ++k) EXPECT_GT(scan.bands[k], 0.05f) << k;
  for (size_t k = 62; k <= 120; ++k) EXPECT_LT(scan.bands[k], 1e-3f) << k;
}

INSTANTIATE_TEST_SUITE_P(Channels, MusicScanToneTest,
                         ::testing::Values(ToneCase{"tone_mono.wav"}, ToneCase{"tone_stereo.wav"},
                                           ToneCase{"tone_mono_22050.wav"}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// The band at each step is the one the mixer's spectrum shows when the
// stream has played up to that step.
TEST_F(MusicScanTest, BandsAreTheSpectrumOfThePlayingStreamAtEachStep) {
  MusicScanSettings settings;
  settings.step = 0.02;
  settings.band = 20;  // 1723 Hz, which the sweep passes
  MusicScan scan;
  ASSERT_TRUE(ScanMusicFile(File("sweep.wav"), settings, &scan));
  ASSERT_EQ(scan.bands.size(), 51u);

  const AudioHandle handle = OpenAndPlay("sweep.wav");
  float magnitudes[kSpectrumBands];
  float loudest = 0.0f;
  for (size_t k = 1; k < 50; ++k) {
    output_->SetClock(static_cast<double>(k) * settings.step);
    ASSERT_EQ(Frames(handle), static_cast<int64_t>(k * 882));
    ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
    EXPECT_FLOAT_EQ(scan.bands[k], magnitudes[settings.band]) << k;
    loudest = std::max(loudest, scan.bands[k]);
  }
  EXPECT_GT(loudest, 0.3f) << "the sweep passes the band";
}

TEST_F(MusicScanTest, FilesAndSettingsThatGiveNothing) {
  Platform::ScopedRecordingServices services;
  std::ofstream(File("noise.wav")) << "this is no music";
  MusicScan scan;
  scan.frames = 7;
  const MusicScanSettings good;
  EXPECT_FALSE(ScanMusicFile(File("missing.wav"), good, &scan));
  EXPECT_FALSE(ScanMusicFile(File("noise.wav"), good, &scan));
  EXPECT_FALSE(ScanMusicFile(folder_->Path(), good, &scan));
  EXPECT_EQ(scan.frames, 7u) << "a failed reading leaves the result alone";
  EXPECT_EQ(services.debugOutput.debug.size(), 3u) << services.debugOutput.DebugText();

  MusicScanSettings noBucket, noStep, noBand;
  noBucket.bucketFrames = 0;
  noStep.step = 0.0;
  noBand.band = kSpectrumBands;
  for (const MusicScanSettings& bad : {noBucket, noStep, noBand})
    EXPECT_FALSE(ScanMusicFile(File("tone_mono.wav"), bad, &scan));
  EXPECT_FALSE(ScanMusicFile(File("tone_mono.wav"), good, nullptr));

  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(ScanMusicFile(File("tone_mono.wav"), good, &scan, stop.get_token()));
  EXPECT_EQ(scan.frames, 7u);
}

}  // namespace
}  // namespace Orka::Platform::AudioTesting
