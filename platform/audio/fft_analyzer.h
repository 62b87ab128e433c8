// The music spectrum: a Hann-windowed 512-sample real FFT (kissfft) giving
// 256 magnitudes, band i centred on i * 44100 / 512 Hz. Magnitudes are
// scaled so that a full-scale sine centred on a band reads 1.0 there (the
// window's coherent gain is divided out); a sine between two bands reads a
// little less, down to about 0.85 halfway.
#pragma once

#include <vector>

#include "platform/audio.h"

struct kiss_fftr_state;

namespace Orka::Platform {

// The one channel the spectrum is taken of: a stereo frame mixed to mono.
inline float SpectrumSample(float left, float right) { return 0.5f * (left + right); }

class FftAnalyzer {
 public:
  FftAnalyzer();
  ~FftAnalyzer();
  FftAnalyzer(const FftAnalyzer&) = delete;
  FftAnalyzer& operator=(const FftAnalyzer&) = delete;

  // samples: 512 mono samples, oldest first. Never allocates.
  void Compute(const float samples[kSpectrumSamples], float magnitudes[kSpectrumBands]);

 private:
  kiss_fftr_state* config_ = nullptr;
  std::vector<float> window_;
  std::vector<float> windowed_;
  std::vector<float> bins_;  // kSpectrumBands + 1 complex values, interleaved
};

}  // namespace Orka::Platform
