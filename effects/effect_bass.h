// Mosa::CEffectBass: the music effect. It plays the demo's music file as a
// looping stream that follows the effect's local time (the demo clock is
// the master: the music is moved when it drifts more than 0.1 s away, and
// when the demo time jumps), and turns one band of the music's spectrum
// into a decaying beat value published as its float parameter "v1", which
// other parameters follow by reference.
//
// The play state, the output information, the spectrum history and the
// beat accumulator are shared by every music effect of the process: only
// the first music effect to render starts its stream, and only the first
// to initialise the audio system gets a stream at all, until the demo is
// replaced (ReleaseMusic). Transport() is the music's transport for the
// player and the editor: hold, release and start over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo/effect.h"
#include "demo/music_transport.h"
#include "effects/beat_detector.h"
#include "platform/audio.h"

namespace Mosa {

class CDemo;

class CEffectBass final : public CEffect<CEffectBass> {
 public:
  static constexpr const char* kClassName = "Mosa::CEffectBass";
  static constexpr const char* kDefaultFileName = "Moon Pulse.mp3";

  // Frames of spectrum history whose mean is the beat reference.
  static constexpr int kHistoryLength = CBeatDetector::kHistoryLength;
  // The spectrum band read every frame (of 0..255).
  static constexpr uint32_t kBeatBand = CBeatDetector::kBand;
  // Largest distance between music and clock that is left alone, seconds.
  static constexpr double kMaxDrift = 0.1;

  // Where the shared music stands; the values are those the play state
  // has always had.
  enum PlayState : int {
    kNothingPlayed = 0,  // no music effect has rendered yet
    kFirstFrameSeen = 1,  // the next frame starts the stream
    kPlaying = 2,
  };

  // What all music effects share. Zero at process start.
  struct SharedState {
    PlayState playState = kNothingPlayed;
    // The last information read from the audio system (its latency).
    Orka::Platform::AudioInfo info;
    // The band history and the beat value, what "v1" receives.
    CBeatDetector beat;
    // The music is held (the editor's preview is paused): the stream stands
    // still at the clock's place instead of playing.
    bool held = false;
    // The stream that was started, 0 before the first start.
    Orka::Platform::AudioHandle started = 0;
  };

  // Parameters: "FileName", then the floats "v1" (1.0) and the spare
  // values "v2", "v3", "v4", "c1", "c2", "c3", "c4" (0.0).
  CEffectBass();
  // The stream is left playing: the music is never stopped by the effect.
  ~CEffectBass() override;

  // Initialises the audio system and opens "FileName" as a looping stream;
  // when the audio system cannot be initialised (another music effect did
  // it already), writes "Can't initialize device\n" and keeps no stream.
  void Init() override;
  // The first frame only marks the play state; the second starts the
  // stream from its beginning (at a fixed step, as in offline rendering,
  // where the clock is: it then plays in step with the frames; after a
  // Seek before that frame, where the clock is as well). Then every
  // frame: keep the music within 0.1 s of localTime ("BASS DESYNC!\n" when
  // it is moved), read the beat band and update "v1". A music file changed
  // on disk plays anew from localTime.
  void Render(double localTime) override;
  // Moves the music to localTime less the output's latency.
  void Seek(double localTime) override;

  // The stream, 0 when there is none.
  Orka::Platform::AudioHandle GetStream() const { return stream_; }

  // Holds the music still (true) or lets it play on from where it stands
  // (false). While held, a stream that starts is only placed, and the
  // frames keep it at the clock's place, so that it plays on in step when
  // let go. Nothing happens when the state does not change.
  static void HoldMusic(bool held);
  // The demo that played gives way to another (a load, a new demo): every
  // stream stops, the audio system closes and the shared state starts
  // again (held or not, as it was), so that the next demo's first music
  // effect initialises the audio system, gets a stream of its own and plays
  // it by that demo's clock.
  static void ReleaseMusic();

  // The "v1" of every frame when the effect plays its music from its first
  // frame on at a fixed step (as offline rendering does, with an output
  // of no latency): bandBefore[k] is the beat band of the spectrum of the
  // music's last 512 samples before local time k steps (silence before the
  // music's start). Frame 0 only marks the play state (0 here; "v1" keeps
  // its stored value); frame 1 starts the stream, which has not sounded
  // yet; from frame 2 on the band is that of the music just played. Exact
  // for steps of at least 512 samples (up to 86 frames per second), where
  // the spectrum holds nothing from before the stream started.
  static std::vector<float> BeatAtFixedStep(const std::vector<float>& bandBefore);

  // A demo read again replaces the one that played: the audio system
  // starts over (every stream closes) for demo's music effects, the first
  // of which initialises it and opens its file; the music then starts
  // again where the clock is, within the next two frames.
  static void StartOverFor(const CDemo& demo);

  // effect when it is a music effect, else null. An exact type check, not
  // a search of the class tree: the editor asks it of every effect of the
  // shown group each frame.
  static const CEffectBass* Of(const IEffect* effect);
  static CEffectBass* Of(IEffect* effect);

  // The transport over the shared music: Hold is HoldMusic, Release is
  // ReleaseMusic, StartOver is StartOverFor.
  static IMusicTransport& Transport();

  static const SharedState& GetSharedState();
  // Back to the state of process start, for tests.
  static void ResetSharedState();

 private:
  // The current text of "FileName" without copying it when it is stored.
  const std::string& FileName(std::string* scratch) const;
  // Opens "FileName" (after the audio system was initialised here).
  void OpenStream();
  // Makes stream the effect's own and buffers it.
  void UseStream(Orka::Platform::AudioHandle stream);
  // The file changed on disk since it was opened: the new file plays in
  // place of the old at localTime, when it opens; else the old plays on.
  void FollowFileChange(double localTime);
  // "FileName" was changed after the stream was opened (the document and
  // the editor set parameters after Init): the old stream is freed and the
  // named file plays in its place, started as the first one was.
  void FollowFileName(double localTime);
  // Plays the stream from its beginning, or from localTime at a fixed step
  // or after a seek before the start.
  void StartStream(double localTime);
  void KeepInStep(double localTime);
  // Places the music at localTime less the output's latency.
  void MoveTo(double localTime);
  float ReadBeatBand();

  Orka::Platform::AudioHandle stream_ = 0;
  bool initialised_ = false;  // this effect initialised the audio system
  std::string openedFile_;    // the "FileName" the stream was opened from
  uint64_t openedVersion_ = 0;  // of that file on disk then
  // The demo was sought (--start, a seek before the music began) while the
  // music had not started: it starts where the clock is.
  bool soughtBeforeStart_ = false;
};

}  // namespace Mosa
