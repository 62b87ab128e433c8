// Streams, their mixing on the output's thread, positions and the spectrum.
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/audio_decoder.h"
#include "platform/services.h"
#include "platform/startup_trace.h"

namespace Orka::Platform {

namespace {
constexpr uint32_t kMixChunkFrames = 1024;
constexpr uint32_t kRingMask = kSpectrumSamples - 1;
static_assert((kSpectrumSamples & kRingMask) == 0, "the ring size must be a power of two");
}  // namespace

struct AudioMixer::Stream {
  AudioHandle handle = 0;
  std::unique_ptr<AudioDecoder> decoder;
  bool loop = false;
  bool playing = false;
  // The last kSpectrumSamples mono samples handed out, ringWrite the oldest.
  std::array<float, kSpectrumSamples> ring{};
  uint32_t ringWrite = 0;

  void PushRing(float mono) {
    ring[ringWrite] = mono;
    ringWrite = (ringWrite + 1) & kRingMask;
  }
};

AudioMixer::AudioMixer(std::unique_ptr<AudioOutput> output)
    : givenOutput_(std::move(output)), scratch_(size_t{kMixChunkFrames} * kAudioChannels) {}

AudioMixer::~AudioMixer() { Free(); }

bool AudioMixer::Init(int32_t device, uint32_t frequency, uint32_t flags) {
  std::lock_guard control(controlMutex_);
  {
    std::lock_guard lock(mutex_);
    if (initialised_ || frequency != kAudioFrequency) return false;
  }
  // Outputs are opened without mutex_ held: they start pulling at once.
  AudioOutput* output = nullptr;
  if (givenOutput_) {
    if (!givenOutput_->Open(this)) return false;
    output = givenOutput_.get();
  } else {
    if (device != 0) {
      chosenOutput_ = CreateSystemAudioOutput();
      if (!chosenOutput_->Open(this)) {
        DebugString("Audio: no audio device opened (" + chosenOutput_->LastError() +
                    "), playing on the null output\n");
        chosenOutput_.reset();
      } else if (!chosenOutput_->KeepsTime()) {
        // A driver without a sound card behind it runs at no steady rate;
        // the music would drift from the demo clock and be moved back again
        // and again. The null output keeps time with the wall clock.
        chosenOutput_->Close();
        chosenOutput_.reset();
        DebugString("Audio: the audio driver keeps no time, playing on the null output\n");
      }
    }
    if (!chosenOutput_) {
      chosenOutput_ = std::make_unique<NullAudioOutput>(NullAudioOutput::Pacing::kWallClock);
      chosenOutput_->Open(this);
    }
    output = chosenOutput_.get();
  }
  std::lock_guard lock(mutex_);
  output_ = output;
  initialised_ = true;
  measureLatency_ = (flags & kAudioInitLatency) != 0;
  return true;
}

void AudioMixer::Free() {
  std::lock_guard control(controlMutex_);
  AudioOutput* output;
  {
    std::lock_guard lock(mutex_);
    output = output_;
  }
  if (output) output->Close();  // after this no pull runs
  {
    // An output locks its own state before pulling from the mixer, so the
    // mixer's lock is never held while an output is touched.
    std::lock_guard lock(mutex_);
    output_ = nullptr;
    initialised_ = false;
    streams_.clear();
  }
  chosenOutput_.reset();
}

AudioMixer::Stream* AudioMixer::Find(AudioHandle handle) {
  if (handle == 0) return nullptr;
  for (auto& stream : streams_)
    if (stream->handle == handle) return stream.get();
  return nullptr;
}

void AudioMixer::CatchUpOutput() {
  std::lock_guard control(controlMutex_);  // the output stays open meanwhile
  AudioOutput* output;
  {
    std::lock_guard lock(mutex_);
    output = output_;
  }
  // The output pulls from the mixer under its own lock: mutex_ is not held.
  if (output) output->CatchUp();
}

AudioHandle AudioMixer::StreamCreateFile(const std::string& path, uint32_t flags) {
  {
    std::lock_guard lock(mutex_);
    if (!initialised_) return 0;
  }
  // Opening scans the whole file: done without holding up the output.
  auto stream = std::make_unique<Stream>();
  {
    const StartupSpan span("music " + path);
    stream->decoder = OpenAudioDecoder(path);
  }
  if (!stream->decoder) return 0;
  stream->loop = (flags & kStreamLoop) != 0;

  std::lock_guard lock(mutex_);
  if (!initialised_) return 0;
  while (nextHandle_ == 0 || Find(nextHandle_)) ++nextHandle_;
  stream->handle = nextHandle_++;
  AudioHandle handle = stream->handle;
  streams_.push_back(std::move(stream));
  return handle;
}

bool AudioMixer::StreamFree(AudioHandle handle) {
  std::unique_ptr<Stream> freed;
  {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(streams_.begin(), streams_.end(),
                              [handle](const auto& stream) { return stream->handle == handle; });
    if (found == streams_.end()) return false;
    freed = std::move(*found);
    streams_.erase(found);
  }
  // The file is closed here, without holding up the output.
  return true;
}

bool AudioMixer::ChannelPreBuf(AudioHandle handle) {
  // Decoding runs in small chunks on the output's thread, so there is
  // nothing to fill in advance; the file was opened and scanned already.
  std::lock_guard lock(mutex_);
  return Find(handle) != nullptr;
}

bool AudioMixer::ChannelPlay(AudioHandle handle, bool restart) {
  CatchUpOutput();
  std::lock_guard lock(mutex_);
  Stream* stream = Find(handle);
  if (!stream) return false;
  if (restart) {
    if (!stream->decoder->Seek(0)) return false;
    stream->ring.fill(0.0f);
  }
  stream->playing = true;
  return true;
}

bool AudioMixer::ChannelStop(AudioHandle handle) {
  std::lock_guard lock(mutex_);
  Stream* stream = Find(handle);
  if (!stream) return false;
  stream->playing = false;
  return true;
}

bool AudioMixer::GetInfo(AudioInfo* info) {
  std::lock_guard lock(mutex_);
  if (!initialised_ || !info) return false;
  info->latency = measureLatency_ ? output_->LatencyMs() : 0;
  info->frequency = kAudioFrequency;
  info->silent = output_->IsSilent();
  info->fixedStep = fixedStep_;
  return true;
}

void AudioMixer::SetFixedStep(bool fixedStep) {
  std::lock_guard lock(mutex_);
  fixedStep_ = fixedStep;
}

int64_t AudioMixer::ChannelGetPosition(AudioHandle handle) {
  CatchUpOutput();
  std::lock_guard lock(mutex_);
  Stream* stream = Find(handle);
  if (!stream) return -1;
  return static_cast<int64_t>(stream->decoder->Position() * kAudioBytesPerFrame);
}

bool AudioMixer::ChannelSetPosition(AudioHandle handle, int64_t bytes) {
  CatchUpOutput();
  std::lock_guard lock(mutex_);
  Stream* stream = Find(handle);
  if (!stream || bytes < 0) return false;
  uint64_t frame = static_cast<uint64_t>(bytes) / kAudioBytesPerFrame;
  uint64_t length = stream->decoder->Length();
  if (stream->loop && length > 0) frame %= length;
  return stream->decoder->Seek(frame);  // refuses frames past the end
}

int64_t AudioMixer::ChannelGetLength(AudioHandle handle) {
  std::lock_guard lock(mutex_);
  Stream* stream = Find(handle);
  if (!stream) return -1;
  return static_cast<int64_t>(stream->decoder->Length() * kAudioBytesPerFrame);
}

double AudioMixer::ChannelBytes2Seconds(AudioHandle handle, int64_t bytes) {
  std::lock_guard lock(mutex_);
  if (!Find(handle) || bytes < 0) return -1.0;
  return static_cast<double>(bytes) / kAudioBytesPerSecond;
}

int64_t AudioMixer::ChannelSeconds2Bytes(AudioHandle handle, float seconds) {
  std::lock_guard lock(mutex_);
  if (!Find(handle)) return -1;
  // Negative and NaN give 0; absurdly large times stay representable.
  double clamped = seconds > 0.0f ? std::min(static_cast<double>(seconds), 1.0e12) : 0.0;
  return std::llround(clamped * kAudioFrequency) * int64_t{kAudioBytesPerFrame};
}

bool AudioMixer::GetSpectrum(AudioHandle handle, float magnitudes[kSpectrumBands]) {
  CatchUpOutput();
  std::array<float, kSpectrumSamples> samples;
  {
    std::lock_guard lock(mutex_);
    Stream* stream = Find(handle);
    if (!stream) return false;
    if (!stream->playing) {
      std::fill_n(magnitudes, kSpectrumBands, 0.0f);
      return true;
    }
    for (uint32_t i = 0; i < kSpectrumSamples; ++i)
      samples[i] = stream->ring[(stream->ringWrite + i) & kRingMask];
  }
  std::lock_guard lock(spectrumMutex_);
  analyzer_.Compute(samples.data(), magnitudes);
  return true;
}

void AudioMixer::RenderAudio(float* stereo, uint32_t frameCount) {
  std::fill_n(stereo, size_t{frameCount} * kAudioChannels, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& stream : streams_)
    if (stream->playing) MixStream(*stream, stereo, frameCount);
}

// Adds the stream's next frames into stereo; at the end a looping stream
// wraps to its start, another one stops and hands out silence.
void AudioMixer::MixStream(Stream& stream, float* stereo, uint32_t frameCount) {
  uint32_t done = 0;
  bool wrapped = false;
  while (done < frameCount && stream.playing) {
    uint32_t want = std::min(kMixChunkFrames, frameCount - done);
    uint32_t got = stream.decoder->Read(scratch_.data(), want);
    for (uint32_t i = 0; i < got; ++i) {
      float left = scratch_[size_t{i} * 2], right = scratch_[size_t{i} * 2 + 1];
      stereo[size_t{done + i} * 2] += left;
      stereo[size_t{done + i} * 2 + 1] += right;
      stream.PushRing(SpectrumSample(left, right));
    }
    done += got;
    if (got > 0) wrapped = false;
    if (got == want) continue;
    // The end: wrap once; a stream that yields nothing from its start stops.
    if (stream.loop && !wrapped && stream.decoder->Seek(0)) {
      wrapped = true;
    } else {
      stream.playing = false;
    }
  }
  for (uint32_t i = done; i < frameCount && i - done < kSpectrumSamples; ++i)
    stream.PushRing(0.0f);
}

}  // namespace Orka::Platform
