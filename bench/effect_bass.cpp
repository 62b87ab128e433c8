// CPU time of one frame of the music effect, in microseconds: Render alone
// (position, drift check, spectrum of what plays now, beat update), and
// Render together with mixing the frame's audio at 60 frames per second,
// as the offline renderer does on the same thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include "effects/effect_bass.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/audio_wav_writer.h"

namespace {

using namespace Orka::Platform;

// Two seconds of a tone in the beat band with a slower one under it.
std::string WriteMusic() {
  const std::string path = "/tmp/mosa-bench-bass-" + std::to_string(::getpid()) + ".wav";
  const uint32_t frames = 2 * kAudioFrequency;
  std::vector<float> stereo(size_t{frames} * 2);
  for (uint32_t n = 0; n < frames; ++n) {
    const double t = static_cast<double>(n) / kAudioFrequency;
    stereo[2 * n] = stereo[2 * n + 1] =
        static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 17226.5625 * t) +
                           0.4 * std::sin(2 * std::numbers::pi * 110.0 * t));
  }
  return WriteWavFile(path, stereo.data(), frames, WavSampleFormat::kFloat32) ? path : "";
}

// A playing music effect on the process-wide audio system.
struct PlayingEffect {
  PlayingEffect() : path(WriteMusic()) {
    auto owned = std::make_unique<NullAudioOutput>();
    output = owned.get();
    mixer = std::make_unique<AudioMixer>(std::move(owned));
    SetAudio(mixer.get());
    Mosa::CEffectBass::ResetSharedState();
    static_cast<Orka::Patterns::CParametrizableAgregation<std::string>&>(effect).SetValue(
        "FileName", path);
    effect.Init();
    effect.Render(0.0);
    effect.Render(0.0);  // playing from here on
    output->Advance(0.1);
  }
  ~PlayingEffect() {
    SetAudio(nullptr);
    mixer.reset();
    Mosa::CEffectBass::ResetSharedState();
    if (!path.empty()) std::remove(path.c_str());
  }
  bool Ready() const { return effect.GetStream() != 0; }

  std::string path;
  NullAudioOutput* output = nullptr;
  std::unique_ptr<AudioMixer> mixer;
  Mosa::CEffectBass effect;
};

void BM_MusicEffectRender(benchmark::State& state) {
  PlayingEffect playing;
  if (!playing.Ready()) {
    state.SkipWithError("cannot open the test music");
    return;
  }
  // The clock stands still, so the music stays where the effect wants it.
  for (auto _ : state) playing.effect.Render(0.1);
}
BENCHMARK(BM_MusicEffectRender)->Unit(benchmark::kMicrosecond);

void BM_MusicEffectFrameWithMixing(benchmark::State& state) {
  PlayingEffect playing;
  if (!playing.Ready()) {
    state.SkipWithError("cannot open the test music");
    return;
  }
  constexpr double kStep = 1.0 / 60;
  double time = 0.1;
  for (auto _ : state) {
    playing.effect.Render(time);
    playing.output->Advance(kStep);
    time += kStep;
  }
}
BENCHMARK(BM_MusicEffectFrameWithMixing)->Unit(benchmark::kMicrosecond);

}  // namespace
