// Where mixed audio goes: the SDL audio device, or the null output, which
// consumes audio on a clock it is given instead of a sound card (no sound
// card, tests, offline rendering). An output pulls 44100 Hz stereo float
// frames from its source whenever it needs more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orka::Platform {

// Produces the audio an output plays. Called on the output's thread (SDL's
// audio thread, the null output's pacing thread, or whoever drives the null
// output's clock); must not allocate.
class AudioRenderSource {
 public:
  virtual ~AudioRenderSource() = default;
  virtual void RenderAudio(float* stereo, uint32_t frameCount) = 0;
};

// Receives every frame an output consumed (the null output's recording).
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Consume(const float* stereo, uint32_t frameCount) = 0;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts pulling from source. False when the output cannot start.
  virtual bool Open(AudioRenderSource* source) = 0;
  // After Close returns, the source is not called any more.
  virtual void Close() = 0;
  virtual uint32_t LatencyMs() const = 0;
  virtual bool IsSilent() const = 0;
  // False for an output that consumes audio at no steady rate of its own
  // (SDL's "dummy" and "disk" drivers run several percent fast), so its
  // position cannot follow the demo clock.
  virtual bool KeepsTime() const { return true; }
  // Consumes what the output's own clock says is due by now. An output
  // paced by a thread of its own lags when that thread is slow to run (a
  // busy machine); the mixer calls this before it sets or reads a stream
  // position, so positions never lag that clock. Does nothing for outputs
  // driven by a device or by their owner. Called without the source's
  // locks held.
  virtual void CatchUp() {}
  // Why the last Open failed, for the debug output.
  virtual std::string LastError() const { return {}; }
};

// The SDL2 audio device: F32 stereo, 44100 Hz, 1024-frame buffer, no format
// changes allowed. Open fails when no device opens (no sound card).
std::unique_ptr<AudioOutput> CreateSdlAudioOutput();

// The system's audio device, which the mixer opens: SDL's on the desktop,
// Web Audio in the web player (audio_output_web.cpp).
std::unique_ptr<AudioOutput> CreateSystemAudioOutput();

// Consumes audio as its clock advances. Manual pacing: the owner moves the
// clock (SetClock / Advance, e.g. once per rendered frame). Wall-clock
// pacing: a thread of its own moves the clock with the steady clock every
// pace interval, for playback without a sound card, and CatchUp moves it at
// once. The clock starts at 0 at every Open.
class NullAudioOutput : public AudioOutput {
 public:
  enum class Pacing { kManual, kWallClock };
  static constexpr std::chrono::milliseconds kPaceInterval{5};

  explicit NullAudioOutput(Pacing pacing = Pacing::kManual,
                           std::chrono::milliseconds paceInterval = kPaceInterval);
  ~NullAudioOutput() override;

  bool Open(AudioRenderSource* source) override;
  void Close() override;
  uint32_t LatencyMs() const override { return 0; }
  bool IsSilent() const override { return true; }
  void CatchUp() override;

  // Consumes audio up to the frame of that clock time (rounded to the
  // nearest frame); a clock that goes back consumes nothing.
  void SetClock(double seconds);
  void Advance(double seconds);
  double Clock() const;
  uint64_t FramesConsumed() const;

  // Every consumed frame is also handed to sink (nullptr: none), on the
  // thread that moves the clock.
  void SetSink(AudioSink* sink);

 private:
  void ConsumeTo(uint64_t frame);
  void PaceLoop();
  double WallSeconds() const;

  const Pacing pacing_;
  const std::chrono::milliseconds paceInterval_;
  std::chrono::steady_clock::time_point opened_;
  mutable std::mutex mutex_;
  AudioRenderSource* source_ = nullptr;
  AudioSink* sink_ = nullptr;
  double clock_ = 0.0;
  uint64_t consumed_ = 0;
  std::vector<float> buffer_;
  std::thread pacer_;
  std::mutex pacerMutex_;  // guards stopPacer_ for the pacer's wait
  std::condition_variable pacerWake_;
  bool stopPacer_ = false;
};

}  // namespace Orka::Platform
