// The web player's audio output: Web Audio. A ScriptProcessorNode of the
// page's AudioContext (made by the page at 44100 Hz, so nothing is
// resampled) pulls 1024 frames at a time from the mixer on the page's
// thread, as SDL's callback does on the desktop. The page resumes the
// context on the first click or key when the browser holds it until then;
// while it is held (or missing) the output consumes the audio silently on
// the page's clock, as the null output does without a sound card, so the
// music keeps time with the demo and is not moved back every frame.
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_output.h"

namespace Orka::Platform {

namespace {

constexpr uint32_t kBufferFrames = 1024;
constexpr double kMostBehind = 10.0;  // seconds a held output catches up at once

AudioRenderSource* g_source = nullptr;
std::vector<float> g_mixed;

EM_JS(int, OpenWebAudioJs, (int frames), {
  const context = Module.mosaAudioContext;
  if (!context) return 0;
  if (!Module.mosaAudioNode) {
    const node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = (event) => {
      const output = event.outputBuffer;
      const count = output.length;
      const pointer = Module._mosa_audio_render(count) >> 2;
      const left = output.getChannelData(0);
      const right = output.getChannelData(1);
      for (let i = 0; i < count; ++i) {
        left[i] = HEAPF32[pointer + 2 * i];
        right[i] = HEAPF32[pointer + 2 * i + 1];
      }
    };
    node.connect(context.destination);
    Module.mosaAudioNode = node;
  }
  return 1;
});

EM_JS(void, CloseWebAudioJs, (), {
  if (Module.mosaAudioNode) {
    Module.mosaAudioNode.disconnect();
    Module.mosaAudioNode = null;
  }
});

EM_JS(int, WebAudioRunningJs, (), {
  const context = Module.mosaAudioContext;
  return context && context.state === 'running' && Module.mosaAudioNode ? 1 : 0;
});

EM_JS(int, WebAudioLatencyJs, (int frames), {
  const context = Module.mosaAudioContext;
  if (!context) return 0;
  const seconds = frames / context.sampleRate + (context.baseLatency || 0) +
                  (context.outputLatency || 0);
  return Math.round(seconds * 1000);
});

class WebAudioOutput final : public AudioOutput {
 public:
  ~WebAudioOutput() override { Close(); }
  // Opens even without an AudioContext (a browser without Web Audio): the
  // output then plays nothing, like a held context.
  bool Open(AudioRenderSource* source) override {
    g_mixed.assign(kBufferFrames * 2 * 4, 0.0f);
    g_source = source;
    OpenWebAudioJs(static_cast<int>(kBufferFrames));
    lastCatchUp_ = emscripten_get_now();
    return true;
  }
  void CatchUp() override {
    const double now = emscripten_get_now();
    if (!g_source || WebAudioRunningJs()) {
      lastCatchUp_ = now;
      consumedWhileHeld_ = 0.0;
      return;
    }
    // Whole frames due since the last catch-up; the fraction waits. After
    // a stall of more than kMostBehind (a hidden page gets no frames) the
    // rest is dropped: the music effect then moves the stream once.
    consumedWhileHeld_ += (now - lastCatchUp_) * 0.001 * kAudioFrequency;
    lastCatchUp_ = now;
    uint32_t due = static_cast<uint32_t>(std::min(consumedWhileHeld_, kMostBehind * kAudioFrequency));
    consumedWhileHeld_ = due < kMostBehind * kAudioFrequency ? consumedWhileHeld_ - due : 0.0;
    while (due > 0) {
      const uint32_t count = std::min(due, kBufferFrames);
      g_source->RenderAudio(g_mixed.data(), count);
      due -= count;
    }
  }
  void Close() override {
    CloseWebAudioJs();
    g_source = nullptr;
  }
  uint32_t LatencyMs() const override {
    return static_cast<uint32_t>(WebAudioLatencyJs(static_cast<int>(kBufferFrames)));
  }
  bool IsSilent() const override { return false; }

 private:
  double lastCatchUp_ = 0.0;        // ms, the page's clock
  double consumedWhileHeld_ = 0.0;  // frames due and not yet consumed
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSystemAudioOutput() { return std::make_unique<WebAudioOutput>(); }

}  // namespace Orka::Platform

// Called by the processor node: mixes count frames and returns where they
// are (interleaved stereo floats).
extern "C" EMSCRIPTEN_KEEPALIVE float* mosa_audio_render(int count) {
  using namespace Orka::Platform;
  const size_t samples = static_cast<size_t>(count > 0 ? count : 0) * 2;
  if (g_mixed.size() < samples) g_mixed.resize(samples);
  if (g_source && count > 0)
    g_source->RenderAudio(g_mixed.data(), static_cast<uint32_t>(count));
  else
    std::fill(g_mixed.begin(), g_mixed.begin() + samples, 0.0f);
  return g_mixed.data();
}
