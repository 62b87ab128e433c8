// The offline sound track: a mixer over a frame-stepped null output,
// recorded into a WAV file.
#include "platform/audio/offline_audio.h"

#include "platform/audio.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/services.h"

namespace Orka::Platform {

namespace {
OfflineAudio* g_running = nullptr;
bool g_exitHookAdded = false;
}  // namespace

OfflineAudio::OfflineAudio() = default;

OfflineAudio::~OfflineAudio() { Finish(); }

bool OfflineAudio::Start(const std::string& wavPath, uint32_t fps) {
  if (running_ || g_running || fps == 0) return false;
  if (!wav_.Open(wavPath, WavSampleFormat::kPcm16)) return false;
  recordingWav_ = true;
  return Start(&wav_, fps);
}

bool OfflineAudio::Start(AudioSink* sink, uint32_t fps) {
  if (running_ || g_running || fps == 0 || !sink) return false;
  auto output = std::make_unique<NullAudioOutput>(NullAudioOutput::Pacing::kManual);
  output_ = output.get();
  output_->SetSink(sink);
  mixer_ = std::make_unique<AudioMixer>(std::move(output));
  mixer_->SetFixedStep(true);
  fps_ = fps;
  running_ = true;
  g_running = this;
  if (!g_exitHookAdded) {
    AddExitHook(&OfflineAudio::FinishOnExit);
    g_exitHookAdded = true;
  }
  SetAudio(mixer_.get());
  return true;
}

void OfflineAudio::FrameDone() {
  if (!running_) return;
  // Relative steps: the output's clock starts again at 0 when the mixer
  // opens it (when the music is first initialised, possibly after some
  // frames of silence), and the recording must not jump at that moment.
  output_->Advance(1.0 / fps_);
}

bool OfflineAudio::Finish() {
  if (!running_) return true;
  running_ = false;
  if (g_running == this) g_running = nullptr;
  SetAudio(nullptr);
  mixer_->Free();  // no more pulls into the file
  output_->SetSink(nullptr);
  const bool written = !recordingWav_ || wav_.Close();
  recordingWav_ = false;
  if (!written) ErrorString("Cannot write the sound track completely\n");
  mixer_.reset();
  output_ = nullptr;
  return written;
}

bool OfflineAudio::FinishOnExit() { return !g_running || g_running->Finish(); }

}  // namespace Orka::Platform
