// Spectrum of 512 mono samples for the web player, where kissfft is not
// built: the same Hann window and scale as fft_analyzer.cpp, with the 256
// bands computed as direct sums over a table of the 512 twiddle factors
// (131072 multiply-adds a frame, a fraction of a millisecond).
#include <cmath>
#include <numbers>

#include "platform/audio/fft_analyzer.h"

namespace Orka::Platform {

FftAnalyzer::FftAnalyzer()
    : window_(kSpectrumSamples), windowed_(kSpectrumSamples), bins_(kSpectrumSamples * 2) {
  for (uint32_t n = 0; n < kSpectrumSamples; ++n) {
    const double angle = 2.0 * std::numbers::pi * n / kSpectrumSamples;
    window_[n] = static_cast<float>(0.5 - 0.5 * std::cos(angle));
    // bins_ holds the twiddle table here: cos and sin of 2 pi n / N.
    bins_[2 * n] = static_cast<float>(std::cos(angle));
    bins_[2 * n + 1] = static_cast<float>(std::sin(angle));
  }
}

FftAnalyzer::~FftAnalyzer() = default;

void FftAnalyzer::Compute(const float samples[kSpectrumSamples],
                          float magnitudes[kSpectrumBands]) {
  for (uint32_t n = 0; n < kSpectrumSamples; ++n) windowed_[n] = samples[n] * window_[n];
  const float scale = 4.0f / kSpectrumSamples;
  for (uint32_t k = 0; k < kSpectrumBands; ++k) {
    float re = 0.0f, im = 0.0f;
    uint32_t index = 0;  // k * n modulo N
    for (uint32_t n = 0; n < kSpectrumSamples; ++n) {
      re += windowed_[n] * bins_[2 * index];
      im -= windowed_[n] * bins_[2 * index + 1];
      index = (index + k) & (kSpectrumSamples - 1);
    }
    magnitudes[k] = std::sqrt(re * re + im * im) * scale;
  }
  magnitudes[0] *= 0.5f;
}

}  // namespace Orka::Platform
