// The spectrum: the right band for a sine, on the scale where full scale
// peaks near 1.0, taken from what the output consumed last (what plays now),
// not from what was decoded or seeked to.
#include "platform/audio/fft_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/platform/audio/audio_fixture.h"

namespace Orka::Platform {
namespace {

using AudioTesting::AudioFixture;

struct Peak {
  uint32_t band = 0;
  float value = 0;
};

// Only a magnitude above 0 can become the peak, so an all-zero spectrum gives band 0 with value 0,
// which the silence tests rely on. Of equal bands the lowest wins.
Peak FindPeak(const float* magnitudes) {
  Peak peak;
  for (uint32_t k = 0; k < kSpectrumBands; ++k)
    if (magnitudes[k] > peak.value) peak = {k, magnitudes[k]};
  return peak;
}

// Bands lie 44100 / 512, about 86.1 Hz, apart, and the nearest one is taken: 440 Hz is at 5.1 and
// gives band 5, 1000 Hz is at 11.6 and gives band 12.
uint32_t BandOf(double hertz) {
  return static_cast<uint32_t>(std::lround(hertz * kSpectrumSamples / kAudioFrequency));
}

struct SineCase {
  double hertz;
  float amplitude;
  float minPeak, maxPeak;
};
// GoogleTest finds this by argument-dependent lookup and prints it for a failing parameter in
// place of the raw bytes.
void PrintTo(const SineCase& c, std::ostream* out) { *out << c.hertz << " Hz at " << c.amplitude; }

// 440 Hz lies near a band centre, 1000 Hz between two bands (the window
// loses up to 15% there), 8600 Hz near a centre.
const SineCase kSines[] = {
    {440.0, 1.0f, 0.95f, 1.02f},
    {1000.0, 1.0f, 0.82f, 1.0f},
    {8600.0, 1.0f, 0.95f, 1.02f},
    {8600.0, 0.25f, 0.95f * 0.25f, 1.02f * 0.25f},
    {44100.0 * 100 / 512, 1.0f, 0.999f, 1.001f},  // exactly band 100
};

TEST(FftAnalyzer, SinePeaksInItsBandNearItsAmplitude) {
  FftAnalyzer analyzer;
  for (const SineCase& c : kSines) {
    float samples[kSpectrumSamples], magnitudes[kSpectrumBands];
    for (uint32_t n = 0; n < kSpectrumSamples; ++n)
      samples[n] = c.amplitude *
                   static_cast<float>(std::sin(2 * std::numbers::pi * c.hertz * n / kAudioFrequency));
    analyzer.Compute(samples, magnitudes);
    Peak peak = FindPeak(magnitudes);
    EXPECT_EQ(peak.band, BandOf(c.hertz)) << c.hertz;
    EXPECT_GE(peak.value, c.minPeak) << c.hertz;
    EXPECT_LE(peak.value, c.maxPeak) << c.hertz;
    // Away from the peak the Hann window leaves little.
    for (uint32_t k = 0; k < kSpectrumBands; ++k) {
      // Written as k + 4 because bands are unsigned: peak.band - 4 would wrap round for a peak
      // below band 4. For 440 Hz, with its peak in band 5, bands 1 to 9 are left out.
      if (k + 4 < peak.band || k > peak.band + 4) {
        ASSERT_LT(magnitudes[k], 0.01f * c.amplitude) << k;
      }
    }
  }
}

TEST(FftAnalyzer, SilenceAndConstantLevel) {
  FftAnalyzer analyzer;
  float samples[kSpectrumSamples] = {}, magnitudes[kSpectrumBands];
  analyzer.Compute(samples, magnitudes);
  EXPECT_EQ(FindPeak(magnitudes).value, 0.0f);
  std::fill_n(samples, kSpectrumSamples, 0.5f);
  analyzer.Compute(samples, magnitudes);
  // A sine's amplitude is split between two mirrored halves of the transform, a constant's is not;
  // doubled like a sine's, band 0 would read 1.0 here. The Hann window spreads a constant into
  // band 1, so band 2 is the first that must be empty.
  EXPECT_NEAR(magnitudes[0], 0.5f, 1e-4f) << "a constant reads its level in band 0";
  EXPECT_LT(magnitudes[2], 1e-4f);
}

class SpectrumOfStream : public AudioFixture, public ::testing::WithParamInterface<SineCase> {};

// Only the first three cases match a full-scale file made by the fixture.
INSTANTIATE_TEST_SUITE_P(Audio, SpectrumOfStream,
                         ::testing::Values(kSines[0], kSines[1], kSines[2]),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.hertz)) + "Hz";
                         });

TEST_P(SpectrumOfStream, FullScaleSinePeaksInItsBand) {
  const SineCase& c = GetParam();
  // The cast turns 440.0 into 440 and so into sine440.wav; to_string on the double itself would
  // give 440.000000.
  AudioHandle handle =
      OpenAndPlay("sine" + std::to_string(static_cast<int>(c.hertz)) + ".wav");
  // 4410 frames are far more than the 512 analysed, so the window holds nothing but the tone.
  output_->Advance(0.1);
  float magnitudes[kSpectrumBands];
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  Peak peak = FindPeak(magnitudes);
  EXPECT_EQ(peak.band, BandOf(c.hertz));
  EXPECT_GE(peak.value, c.minPeak);
  EXPECT_LE(peak.value, c.maxPeak);
}

using SpectrumTest = AudioFixture;

TEST_F(SpectrumTest, SilentStreamGivesNothing) {
  AudioHandle handle = OpenAndPlay("silence.wav");
  output_->Advance(0.1);
  float magnitudes[kSpectrumBands];
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_LT(FindPeak(magnitudes).value, 1e-4f);
}

TEST_F(SpectrumTest, NoStreamFailsAndAStreamNotPlayingIsSilent) {
  float magnitudes[kSpectrumBands];
  EXPECT_FALSE(mixer_->GetSpectrum(0, magnitudes));
  EXPECT_FALSE(mixer_->GetSpectrum(999, magnitudes));
  AudioHandle handle = Open("sine440.wav");
  // The 7s show that zeros are really written: an array left untouched would give a peak of 7.
  std::fill_n(magnitudes, kSpectrumBands, 7.0f);
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_EQ(FindPeak(magnitudes).value, 0.0f);
}

TEST_F(SpectrumTest, FollowsWhatThePlayerConsumedNotWhatWasSeeked) {
  // twotone.wav: 440 Hz for one second, then 8600 Hz.
  AudioHandle handle = OpenAndPlay("twotone.wav");
  float magnitudes[kSpectrumBands];
  output_->Advance(0.5);
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_EQ(FindPeak(magnitudes).band, BandOf(440));

  // Seeking into the 8600 Hz part changes nothing until it is played.
  ASSERT_TRUE(mixer_->ChannelSetPosition(handle, mixer_->ChannelSeconds2Bytes(handle, 1.5f)));
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_EQ(FindPeak(magnitudes).band, BandOf(440));

  // 882 frames are more than the window of 512, so nothing of the 440 Hz tone is left in it.
  output_->Advance(0.02);
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_EQ(FindPeak(magnitudes).band, BandOf(8600));
  EXPECT_GT(FindPeak(magnitudes).value, 0.9f);

  // Restarting clears what was heard before.
  ASSERT_TRUE(mixer_->ChannelPlay(handle, true));
  ASSERT_TRUE(mixer_->GetSpectrum(handle, magnitudes));
  EXPECT_EQ(FindPeak(magnitudes).value, 0.0f);
}

}  // namespace
}  // namespace Orka::Platform
