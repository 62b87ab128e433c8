// CPU time of one spectrum read: the FFT alone, and the whole read of a
// playing stream (copying the ring under the mixer's lock, then the FFT).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/fft_analyzer.h"
#include "platform/audio/audio_wav_writer.h"

namespace {

using namespace Orka::Platform;

// The result is interleaved stereo with the same value on both channels: frame n fills elements 2n
// and 2n + 1. The division by kAudioFrequency means that kAudioFrequency frames last one second.
std::vector<float> Sine(uint32_t frames, double hertz) {
  std::vector<float> stereo(size_t{frames} * 2);
  for (uint32_t n = 0; n < frames; ++n)
    stereo[2 * n] = stereo[2 * n + 1] =
        static_cast<float>(std::sin(2 * std::numbers::pi * hertz * n / kAudioFrequency));
  return stereo;
}

void BM_SpectrumCompute(benchmark::State& state) {
  FftAnalyzer analyzer;
  std::vector<float> samples(kSpectrumSamples);
  for (uint32_t n = 0; n < kSpectrumSamples; ++n)
    samples[n] = static_cast<float>(std::sin(0.1 * n));
  float magnitudes[kSpectrumBands];
  for (auto _ : state) {
    analyzer.Compute(samples.data(), magnitudes);
    benchmark::DoNotOptimize(magnitudes);
  }
}
BENCHMARK(BM_SpectrumCompute)->Unit(benchmark::kMicrosecond);

void BM_StreamSpectrum(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time from writing to the same file.
  const std::string path = "/tmp/mosa-bench-spectrum-" + std::to_string(::getpid()) + ".wav";
  // One second at 440 Hz is 440 whole periods, so the looped stream joins its end to its start
  // without a jump.
  std::vector<float> sine = Sine(kAudioFrequency, 440.0);
  if (!WriteWavFile(path, sine.data(), kAudioFrequency, WavSampleFormat::kFloat32)) {
    state.SkipWithError("cannot write the test music");
    return;
  }
  auto output = std::make_unique<NullAudioOutput>();
  // The raw pointer is taken before the move, since the unique_ptr is empty once the mixer owns
  // the output.
  NullAudioOutput* clock = output.get();
  AudioMixer mixer(std::move(output));
  mixer.Init(1, kAudioFrequency, 0);
  AudioHandle handle = mixer.StreamCreateFile(path, kStreamLoop);
  mixer.ChannelPlay(handle, true);
  // The output is advanced once, before the timing, so the loop holds only the spectrum reads.
  clock->Advance(0.1);
  float magnitudes[kSpectrumBands];
  for (auto _ : state) {
    mixer.GetSpectrum(handle, magnitudes);
    benchmark::DoNotOptimize(magnitudes);
  }
  mixer.Free();
  std::remove(path.c_str());
}
BENCHMARK(BM_StreamSpectrum)->Unit(benchmark::kMicrosecond);

}  // namespace
