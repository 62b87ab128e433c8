// The music file decoded straight through: waveform buckets and the band
// readings at the fixed step.
#include "platform/audio/music_scan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/audio.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/fft_analyzer.h"

namespace Orka::Platform {

namespace {

// Each decoded frame first triggers the band readings due at it, then widens the current bucket's
// low and high, and last enters a ring of mono samples. A reading therefore sees only samples
// before its frame. Everything gathers in a local result that is moved to the caller at the end,
// so a failed or stopped scan leaves *scan untouched.
constexpr uint32_t kChunkFrames = 4096;

// The last kSpectrumSamples mono samples, as the mixer keeps them for the
// spectrum of a playing stream.
class SpectrumWindow {
 public:
  void Push(float sample) {
    ring_[write_] = sample;
    // write_ now points at the oldest sample, the next one to be overwritten.
    write_ = (write_ + 1) % kSpectrumSamples;
  }
  // Unrolls the ring from write_, so the analyzer gets its samples oldest first. Slots not yet
  // pushed are still zero, which gives the silence before the start.
  float Band(FftAnalyzer& analyzer, uint32_t band) {
    for (uint32_t i = 0; i < kSpectrumSamples; ++i)
      ordered_[i] = ring_[(write_ + i) % kSpectrumSamples];
    analyzer.Compute(ordered_.data(), magnitudes_.data());
    return magnitudes_[band];
  }

 private:
  std::array<float, kSpectrumSamples> ring_{};
  std::array<float, kSpectrumSamples> ordered_{};
  std::array<float, kSpectrumBands> magnitudes_{};
  uint32_t write_ = 0;
};

}  // namespace

bool ScanMusicFile(const std::string& path, const MusicScanSettings& settings, MusicScan* scan,
                   Orka::Compat::stop_token stop) {
  if (!scan || settings.bucketFrames == 0 || !(settings.step > 0.0) ||
      !std::isfinite(settings.step) || settings.band >= kSpectrumBands)
    return false;
  std::unique_ptr<AudioDecoder> decoder = OpenAudioDecoder(path);
  if (!decoder) return false;

  MusicScan result;
  result.frames = decoder->Length();
  result.bucketFrames = settings.bucketFrames;
  result.step = settings.step;
  const uint64_t buckets = (result.frames + settings.bucketFrames - 1) / settings.bucketFrames;
  result.low.reserve(buckets);
  result.high.reserve(buckets);
  const double framesPerStep = settings.step * kAudioFrequency;
  result.bands.reserve(static_cast<size_t>(result.frames / framesPerStep) + 1);

  FftAnalyzer analyzer;
  SpectrumWindow window;
  std::vector<float> chunk(size_t{kChunkFrames} * kAudioChannels);
  float low = std::numeric_limits<float>::infinity(), high = -low;
  uint32_t inBucket = 0;
  uint64_t frame = 0;
  // The frame of the next band reading.
  const auto bandFrame = [&](size_t k) {
    return static_cast<uint64_t>(std::llround(static_cast<double>(k) * framesPerStep));
  };
  uint64_t nextBand = 0;
  const auto readBandsUpTo = [&](uint64_t reached) {
    while (nextBand <= reached) {
      result.bands.push_back(window.Band(analyzer, settings.band));
      nextBand = bandFrame(result.bands.size());
    }
  };

  while (frame < result.frames) {
    if (stop.stop_requested()) return false;
    const uint32_t got = decoder->Read(chunk.data(), kChunkFrames);
    if (got == 0) break;  // shorter than it said: what was read is kept
    for (uint32_t i = 0; i < got; ++i, ++frame) {
      readBandsUpTo(frame);
      const float left = chunk[size_t{i} * 2], right = chunk[size_t{i} * 2 + 1];
      low = std::min({low, left, right});
      high = std::max({high, left, right});
      if (++inBucket == settings.bucketFrames) {
        result.low.push_back(low);
        result.high.push_back(high);
        low = std::numeric_limits<float>::infinity();
        high = -low;
        inBucket = 0;
      }
      window.Push(SpectrumSample(left, right));
    }
  }
  if (inBucket > 0) {
    result.low.push_back(low);
    result.high.push_back(high);
  }
  result.frames = frame;
  readBandsUpTo(frame);
  *scan = std::move(result);
  return true;
}

}  // namespace Orka::Platform
