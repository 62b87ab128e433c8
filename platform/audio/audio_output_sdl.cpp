// The SDL2 audio device. The device asks for F32 stereo at 44100 Hz with a
// 1024-frame buffer and allows no changes, so SDL converts if the hardware
// wants something else (a buffer size that is not a power of two, with
// changes allowed, overflows SDL's own buffer). The callback runs on SDL's
// audio thread and only pulls from the source.
#include <SDL.h>

#include <cmath>
#include <string>

#include "platform/audio.h"
#include "platform/audio/audio_output.h"

namespace Orka::Platform {

namespace {

constexpr uint16_t kBufferFrames = 1024;

class SdlAudioOutput : public AudioOutput {
 public:
  ~SdlAudioOutput() override { Close(); }

  bool Open(AudioRenderSource* source) override {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = SDL_GetError();
      return false;
    }
    SDL_AudioSpec want = {}, have = {};
    want.freq = static_cast<int>(kAudioFrequency);
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(kAudioChannels);
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    source_ = source;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      error_ = SDL_GetError();
      source_ = nullptr;
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // The device buffer is what lies between handing audio out and hearing it.
    latencyMs_ = static_cast<uint32_t>(
        std::ceil(1000.0 * have.samples / static_cast<double>(have.freq)));
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    source_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  uint32_t LatencyMs() const override { return latencyMs_; }
  bool IsSilent() const override { return false; }
  bool KeepsTime() const override {
    const char* driver = device_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return !driver || (std::string(driver) != "dummy" && std::string(driver) != "disk");
  }
  std::string LastError() const override { return error_; }

 private:
  static void SDLCALL Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioOutput*>(user);
    uint32_t frames = static_cast<uint32_t>(length) / kAudioBytesPerFrame;
    self->source_->RenderAudio(reinterpret_cast<float*>(stream), frames);
  }

  SDL_AudioDeviceID device_ = 0;
  AudioRenderSource* source_ = nullptr;
  uint32_t latencyMs_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

std::unique_ptr<AudioOutput> CreateSystemAudioOutput() { return CreateSdlAudioOutput(); }

}  // namespace Orka::Platform
