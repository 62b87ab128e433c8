// Spectrum of 512 mono samples through kissfft's real FFT.
#include "platform/audio/fft_analyzer.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>

namespace Orka::Platform {

FftAnalyzer::FftAnalyzer()
    : window_(kSpectrumSamples), windowed_(kSpectrumSamples), bins_((kSpectrumBands + 1) * 2) {
  config_ = kiss_fftr_alloc(static_cast<int>(kSpectrumSamples), 0, nullptr, nullptr);
  // Periodic Hann window; its sum is N / 2.
  for (uint32_t n = 0; n < kSpectrumSamples; ++n)
    window_[n] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kSpectrumSamples));
}

FftAnalyzer::~FftAnalyzer() { kiss_fftr_free(config_); }

void FftAnalyzer::Compute(const float samples[kSpectrumSamples],
                               float magnitudes[kSpectrumBands]) {
  for (uint32_t n = 0; n < kSpectrumSamples; ++n) windowed_[n] = samples[n] * window_[n];
  auto* bins = reinterpret_cast<kiss_fft_cpx*>(bins_.data());
  kiss_fftr(config_, windowed_.data(), bins);
  // A sine of amplitude A gives |X[k]| = A * sum(window) / 2 = A * N / 4 at
  // its band; the constant part gives A * N / 2 at band 0.
  const float scale = 4.0f / kSpectrumSamples;
  magnitudes[0] = std::fabs(bins[0].r) * scale * 0.5f;
  for (uint32_t k = 1; k < kSpectrumBands; ++k)
    magnitudes[k] = std::sqrt(bins[k].r * bins[k].r + bins[k].i * bins[k].i) * scale;
}

}  // namespace Orka::Platform
