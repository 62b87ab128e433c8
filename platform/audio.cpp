// The process-wide audio system.
#include "platform/audio.h"

#include "platform/audio/audio_mixer.h"

namespace Orka::Platform {

namespace {
// Not owned; null selects the built-in mixer.
AudioSystem* g_audio = nullptr;
}

AudioSystem& GetAudio() {
  if (g_audio) return *g_audio;
  // Constructed only once a call finds nothing installed, then kept until exit.
  static AudioMixer defaultAudio;
  return defaultAudio;
}

void SetAudio(AudioSystem* audio) { g_audio = audio; }

}  // namespace Orka::Platform
