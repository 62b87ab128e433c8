// The null output: consumes audio from its source as its clock advances,
// either moved by its owner or by a pacing thread that follows the steady
// clock. Nothing is heard; what is consumed can be recorded through a sink.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/audio.h"
#include "platform/audio/audio_output.h"

namespace Orka::Platform {

namespace {
// The most frames one pull asks for. buffer_ is sized from it once, so moving the clock allocates
// nothing here, and larger steps are split: 1470 due frames become pulls of 1024 and 446.
constexpr uint32_t kPullFrames = 1024;
}  // namespace

NullAudioOutput::NullAudioOutput(Pacing pacing, std::chrono::milliseconds paceInterval)
    : pacing_(pacing), paceInterval_(paceInterval), buffer_(size_t{kPullFrames} * kAudioChannels) {}

NullAudioOutput::~NullAudioOutput() { Close(); }

bool NullAudioOutput::Open(AudioRenderSource* source) {
  // Joins a pacer left from an earlier Open; assigning to a std::thread that is still joinable
  // would terminate the program.
  Close();
  {
    std::lock_guard lock(mutex_);
    source_ = source;
    clock_ = 0.0;
    consumed_ = 0;
    opened_ = std::chrono::steady_clock::now();
  }
  if (pacing_ == Pacing::kWallClock) {
    {
      std::lock_guard lock(pacerMutex_);
      stopPacer_ = false;
    }
    pacer_ = std::thread([this] { PaceLoop(); });
  }
  return true;
}

void NullAudioOutput::Close() {
  if (pacer_.joinable()) {
    {
      std::lock_guard lock(pacerMutex_);
      stopPacer_ = true;
    }
    pacerWake_.notify_all();
    // Join before taking mutex_: the pacer needs that lock in SetClock, so holding it here would
    // deadlock.
    pacer_.join();
  }
  // Also waits for a pull running on another thread, since SetClock holds mutex_ throughout
  // ConsumeTo.
  std::lock_guard lock(mutex_);
  source_ = nullptr;
}

void NullAudioOutput::SetClock(double seconds) {
  std::lock_guard lock(mutex_);
  if (!(seconds > clock_)) return;  // also refuses NaN
  clock_ = seconds;
  // Rounds the total time, not the step, so rounding errors do not add up: ten steps of 0.001 s
  // consume 441 frames, not ten times 44.
  ConsumeTo(static_cast<uint64_t>(std::llround(seconds * kAudioFrequency)));
}

void NullAudioOutput::Advance(double seconds) {
  double now;
  {
    std::lock_guard lock(mutex_);
    now = clock_;
  }
  SetClock(now + seconds);
}

double NullAudioOutput::Clock() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

uint64_t NullAudioOutput::FramesConsumed() const {
  std::lock_guard lock(mutex_);
  return consumed_;
}

void NullAudioOutput::SetSink(AudioSink* sink) {
  std::lock_guard lock(mutex_);
  sink_ = sink;
}

// Called with mutex_ held.
void NullAudioOutput::ConsumeTo(uint64_t frame) {
  while (consumed_ < frame) {
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kPullFrames, frame - consumed_));
    if (source_) {
      source_->RenderAudio(buffer_.data(), count);
    } else {
      // With no source the clock still consumes silence, so the sink and the frame count keep in
      // step with it.
      std::fill_n(buffer_.begin(), size_t{count} * kAudioChannels, 0.0f);
    }
    if (sink_) sink_->Consume(buffer_.data(), count);
    consumed_ += count;
  }
}

double NullAudioOutput::WallSeconds() const {
  std::lock_guard lock(mutex_);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened_).count();
}

void NullAudioOutput::CatchUp() {
  // WallSeconds releases mutex_ before SetClock takes it. If the pacer gets in between with a
  // later time, SetClock ignores this older one.
  if (pacing_ == Pacing::kWallClock) SetClock(WallSeconds());
}

void NullAudioOutput::PaceLoop() {
  std::unique_lock lock(pacerMutex_);
  while (!pacerWake_.wait_for(lock, paceInterval_, [this] { return stopPacer_; })) {
    // Released while rendering so that Close can set stopPacer_ meanwhile; wait_for tests the flag
    // before it sleeps, so that stop is not missed.
    lock.unlock();
    SetClock(WallSeconds());
    lock.lock();
  }
}

}  // namespace Orka::Platform
