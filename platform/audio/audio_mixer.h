// The audio system itself: streams of decoded files, mixed on the output's
// thread into whatever output plays them, with per-stream positions and the
// ring of the last 512 samples each stream handed to the output (what plays
// now), from which the spectrum is taken.
//
// Threads: the operations run on the caller's thread (the render thread);
// the output pulls mixed audio on its own thread. One lock guards the
// streams; decoding happens under it in chunks of at most 1024 frames, so
// an operation waits at most for one chunk. Nothing in the pull allocates.
//
// Offline rendering: construct the mixer over a NullAudioOutput (kept by a
// raw pointer), install it with SetAudio, move the output's clock by the
// frame step and record through its sink (e.g. a WavWriter).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/fft_analyzer.h"

namespace Orka::Platform {

class AudioMixer : public AudioSystem, private AudioRenderSource {
 public:
  // With an output, Init always opens that one. Without, Init opens the SDL
  // device, or a wall-clock null output for device 0 or when no device
  // opens (with one debug line saying so).
  explicit AudioMixer(std::unique_ptr<AudioOutput> output = nullptr);
  ~AudioMixer() override;

  bool Init(int32_t device, uint32_t frequency, uint32_t flags) override;
  void Free() override;
  AudioHandle StreamCreateFile(const std::string& path, uint32_t flags) override;
  bool StreamFree(AudioHandle handle) override;
  bool ChannelPreBuf(AudioHandle handle) override;
  bool ChannelPlay(AudioHandle handle, bool restart) override;
  bool ChannelStop(AudioHandle handle) override;
  bool GetInfo(AudioInfo* info) override;
  int64_t ChannelGetPosition(AudioHandle handle) override;
  bool ChannelSetPosition(AudioHandle handle, int64_t bytes) override;
  int64_t ChannelGetLength(AudioHandle handle) override;
  double ChannelBytes2Seconds(AudioHandle handle, int64_t bytes) override;
  int64_t ChannelSeconds2Bytes(AudioHandle handle, float seconds) override;
  bool GetSpectrum(AudioHandle handle, float magnitudes[kSpectrumBands]) override;

  // Reported by GetInfo: the owner moves the output's clock by one frame
  // step per rendered frame (offline rendering).
  void SetFixedStep(bool fixedStep);

 private:
  struct Stream;

  void RenderAudio(float* stereo, uint32_t frameCount) override;
  void MixStream(Stream& stream, float* stereo, uint32_t frameCount);
  Stream* Find(AudioHandle handle);  // with mutex_ held
  // Lets the output consume what is due by now (see AudioOutput::CatchUp);
  // called before a stream position is set or read, without mutex_ held.
  void CatchUpOutput();

  std::mutex controlMutex_;  // serialises Init and Free
  std::unique_ptr<AudioOutput> givenOutput_;
  std::unique_ptr<AudioOutput> chosenOutput_;

  std::mutex mutex_;  // everything below
  AudioOutput* output_ = nullptr;  // open while initialised
  bool initialised_ = false;
  bool measureLatency_ = false;
  bool fixedStep_ = false;
  std::vector<std::unique_ptr<Stream>> streams_;
  AudioHandle nextHandle_ = 1;
  std::vector<float> scratch_;

  std::mutex spectrumMutex_;
  FftAnalyzer analyzer_;
};

}  // namespace Orka::Platform
