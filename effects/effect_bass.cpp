// The music effect: stream start, drift check, beat detection and seeking.
#include "effects/effect_bass.h"

#include <cmath>
#include <typeinfo>

#include "demo/demo.h"
#include "platform/file_watch.h"
#include "platform/services.h"

namespace Mosa {

namespace Platform = Orka::Platform;

namespace {

CEffectBass::SharedState g_shared;

class CBassTransport : public IMusicTransport {
 public:
  void Hold(bool held) override { CEffectBass::HoldMusic(held); }
  void Release() override { CEffectBass::ReleaseMusic(); }
  void StartOver(const CDemo& demo) override { CEffectBass::StartOverFor(demo); }
  double Seconds() const override {
    const Platform::AudioHandle stream = CEffectBass::GetSharedState().started;
    if (!stream) return -1.0;
    Platform::AudioSystem& audio = Platform::GetAudio();
    const int64_t position = audio.ChannelGetPosition(stream);
    return position >= 0 ? audio.ChannelBytes2Seconds(stream, position) : -1.0;
  }
};

constexpr uint32_t kStreamFlags = Platform::kStreamPrescan | Platform::kStreamLoop;

// How far the music at position (seconds) is from where the clock wants
// it. The stream loops, so the clock's place is localTime modulo the
// music's length, and the distance is measured around the loop: just after
// the music wrapped to its start it is not a whole length behind.
double Drift(double position, double localTime, double length) {
  if (!(length > 0.0)) return position - localTime;
  double wanted = std::fmod(localTime, length);
  if (wanted < 0.0) wanted += length;
  double drift = position - wanted;
  if (drift > 0.5 * length) drift -= length;
  if (drift < -0.5 * length) drift += length;
  return drift;
}

}  // namespace

CEffectBass::CEffectBass() {
  CParametrizableAgregation<std::string>::AddVariable("FileName", kDefaultFileName);
  auto& floats = static_cast<CParametrizableAgregation<float>&>(*this);
  floats.AddVariable("v1", 1.0f);
  for (const char* spare : {"v2", "v3", "v4", "c1", "c2", "c3", "c4"})
    floats.AddVariable(spare, 0.0f);
}

CEffectBass::~CEffectBass() = default;

IMusicTransport& CEffectBass::Transport() {
  static CBassTransport transport;
  return transport;
}

const CEffectBass::SharedState& CEffectBass::GetSharedState() { return g_shared; }

void CEffectBass::ResetSharedState() { g_shared = SharedState{}; }

const std::string& CEffectBass::FileName(std::string* scratch) const {
  const auto* variable = CParametrizableAgregation<std::string>::FindVariable("FileName");
  if (!variable) {
    scratch->clear();
    return *scratch;
  }
  if (!variable->IsReference() && !variable->GetSource()) return variable->GetStoredValue();
  *scratch = variable->GetValue();
  return *scratch;
}

void CEffectBass::Init() {
  Platform::AudioSystem& audio = Platform::GetAudio();
  if (!audio.Init(1, Platform::kAudioFrequency, Platform::kAudioInitLatency)) {
    Platform::DebugString("Can't initialize device\n");
    return;
  }
  initialised_ = true;
  OpenStream();
}

void CEffectBass::OpenStream() {
  std::string scratch;
  openedFile_ = FileName(&scratch);
  openedVersion_ = Platform::GetFileVersion(openedFile_);
  UseStream(Platform::GetAudio().StreamCreateFile(openedFile_, kStreamFlags));
}

void CEffectBass::UseStream(Platform::AudioHandle stream) {
  Platform::AudioSystem& audio = Platform::GetAudio();
  stream_ = stream;
  audio.ChannelPreBuf(stream_);
  audio.GetInfo(&g_shared.info);
}

void CEffectBass::FollowFileChange(double localTime) {
  if (!initialised_ || Platform::GetFileVersion(openedFile_) == openedVersion_) return;
  openedVersion_ = Platform::GetFileVersion(openedFile_);
  Platform::AudioSystem& audio = Platform::GetAudio();
  // A file that does not open now (half written, removed) leaves the music
  // that plays playing.
  const Platform::AudioHandle fresh = audio.StreamCreateFile(openedFile_, kStreamFlags);
  if (!fresh) {
    Platform::ErrorString("ERROR: music file " + openedFile_ +
                          " changed and does not open; the last music plays on\n");
    return;
  }
  if (stream_) audio.StreamFree(stream_);
  if (g_shared.started == stream_) g_shared.started = 0;
  UseStream(fresh);
  if (g_shared.playState != kPlaying) return;
  // The new music goes on where the clock is, not from its beginning.
  StartStream(localTime);
  MoveTo(localTime);
}

void CEffectBass::FollowFileName(double localTime) {
  if (!initialised_) return;
  std::string scratch;
  if (FileName(&scratch) == openedFile_) return;
  Platform::AudioSystem& audio = Platform::GetAudio();
  // The replaced stream is of no use any more: it stops and its file closes.
  if (stream_) audio.StreamFree(stream_);
  if (g_shared.started == stream_) g_shared.started = 0;
  OpenStream();
  if (g_shared.playState == kPlaying) StartStream(localTime);
}

const CEffectBass* CEffectBass::Of(const IEffect* effect) {
  return effect && typeid(*effect) == typeid(CEffectBass) ? static_cast<const CEffectBass*>(effect)
                                                          : nullptr;
}

CEffectBass* CEffectBass::Of(IEffect* effect) {
  return const_cast<CEffectBass*>(Of(static_cast<const IEffect*>(effect)));
}

void CEffectBass::StartOverFor(const CDemo& demo) {
  Platform::GetAudio().Free();
  const bool held = g_shared.held;
  g_shared = SharedState{};
  g_shared.held = held;
  for (const auto& group : demo.groups) {
    for (const EffectPtr& effect : group->effects) {
      if (CEffectBass* music = Of(effect.get())) {
        music->stream_ = 0;
        music->Init();
      }
    }
  }
}

void CEffectBass::HoldMusic(bool held) {
  if (g_shared.held == held) return;
  g_shared.held = held;
  if (!g_shared.started) return;
  Platform::AudioSystem& audio = Platform::GetAudio();
  if (held)
    audio.ChannelStop(g_shared.started);
  else
    audio.ChannelPlay(g_shared.started, false);
}

void CEffectBass::ReleaseMusic() {
  Platform::GetAudio().Free();
  const bool held = g_shared.held;
  g_shared = SharedState{};
  g_shared.held = held;
}

void CEffectBass::StartStream(double localTime) {
  Platform::AudioSystem& audio = Platform::GetAudio();
  g_shared.started = stream_;
  if (g_shared.held) {
    // Placed at the start, as a restart would, without a sound: the
    // stream plays on from there when the music is let go.
    audio.ChannelStop(stream_);
    audio.ChannelSetPosition(stream_, 0);
  } else {
    audio.ChannelPlay(stream_, true);
  }
  // At a fixed step the music plays exactly from where it is put, and the
  // play state makes it start a frame after the clock did: it starts where
  // the clock is, so it is in step from its first frame. In real time it
  // starts from its beginning and the drift check places it, unless the
  // demo was sought meanwhile (a start at a later time): the music then
  // starts where the clock is, which is no drift to report.
  if (g_shared.info.fixedStep || soughtBeforeStart_) MoveTo(localTime);
  soughtBeforeStart_ = false;
}

void CEffectBass::Render(double localTime) {
  FollowFileName(localTime);
  FollowFileChange(localTime);
  if (g_shared.playState == kNothingPlayed) {
    g_shared.playState = kFirstFrameSeen;
    return;
  }
  if (g_shared.playState == kFirstFrameSeen) {
    StartStream(localTime);
    g_shared.playState = kPlaying;
  }

  KeepInStep(localTime);
  const float value = g_shared.beat.Step(ReadBeatBand());
  CParametrizableAgregation<float>::SetValue("v1", value);
}

std::vector<float> CEffectBass::BeatAtFixedStep(const std::vector<float>& bandBefore) {
  std::vector<float> v1;
  if (bandBefore.empty()) return v1;
  v1.reserve(bandBefore.size());
  CBeatDetector beat;
  v1.push_back(beat.accumulator);  // the first frame computes nothing
  for (size_t k = 1; k < bandBefore.size(); ++k)
    v1.push_back(beat.Step(k == 1 ? 0.0f : bandBefore[k]));  // nothing sounded by frame 1
  return v1;
}

void CEffectBass::KeepInStep(double localTime) {
  Platform::AudioSystem& audio = Platform::GetAudio();
  // Without a stream there is nothing to keep in step (and nothing to say).
  const int64_t bytes = audio.ChannelGetPosition(stream_);
  if (bytes < 0) return;
  const double position = audio.ChannelBytes2Seconds(stream_, bytes);
  const int64_t lengthBytes = audio.ChannelGetLength(stream_);
  const double length = lengthBytes > 0 ? audio.ChannelBytes2Seconds(stream_, lengthBytes) : 0.0;
  if (std::fabs(Drift(position, localTime, length)) > kMaxDrift) {
    MoveTo(localTime);
    Platform::DebugString("BASS DESYNC!\n");
  }
}

void CEffectBass::MoveTo(double localTime) {
  Platform::AudioSystem& audio = Platform::GetAudio();
  const float target = static_cast<float>(localTime - g_shared.info.latency * 0.001);
  audio.ChannelSetPosition(stream_, audio.ChannelSeconds2Bytes(stream_, target));
}

float CEffectBass::ReadBeatBand() {
  float magnitudes[Platform::kSpectrumBands];
  if (!Platform::GetAudio().GetSpectrum(stream_, magnitudes)) return 0.0f;
  return magnitudes[kBeatBand];
}

void CEffectBass::Seek(double localTime) {
  Platform::GetAudio().GetInfo(&g_shared.info);
  MoveTo(localTime);
  // The start throws the place away (it plays from the beginning): it is
  // to go where the clock is then.
  if (g_shared.playState != kPlaying) soughtBeforeStart_ = true;
}

}  // namespace Mosa
