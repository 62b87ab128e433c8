// Mosa::CPlaybackSession: the playing side of the application, for the
// player and for the editor. It keeps the demo clock and runs the playback
// frame: the picture cleared, the first frame's load of "demo.dem" and the
// start time, then every frame the demo (the player) or the group the
// timeline shows at the preview time (the editor) rendered at the clock's
// time, with the music held while the clock stands.
//
// The player ends the process once the demo time passes the length of
// "main" (or, looping, starts "main" again), refuses a demo that would play
// for ever when asked to, and reads "demo.dem" again when it changes on
// disk. The playback keys (CPlaybackKeys) pause, resume and seek the
// player's clock or the editor's preview; F1 shows the overlay. Frames can
// be timed by a profiler, whose costs the editor's timeline shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "demo/effect_profiler.h"
#include "editor/cost_strip.h"
#include "editor/playback_keys.h"
#include "editor/playback_overlay.h"
#include "editor/preview_clock.h"

namespace Mosa {

class CDemo;
class CGroup;
class CSyncClient;

// What the session plays, as the application gives it.
class IPlaybackHost {
 public:
  virtual ~IPlaybackHost() = default;
  // The demo playing now.
  virtual CDemo& PlayingDemo() = 0;
  // Loads fileName as the application's demo (the first frame's load).
  virtual void LoadDocument(const std::string& fileName) = 0;
  // reloaded, the document read again, replaces the demo playing, which
  // stays alive.
  virtual void TakeReloadedDemo(std::unique_ptr<CDemo> reloaded) = 0;

  // The editor's timeline preview. Without one (the player, or before the
  // controls exist) the editor renders nothing.
  virtual bool HasPreview() const = 0;
  // The group the timeline shows; null when none.
  virtual CGroup* PreviewedGroup() const = 0;
  // The preview clock read anew at this frame (see CPreviewClock::Advance).
  virtual double AdvancePreview() = 0;
  virtual double PreviewTime() const = 0;
  virtual bool IsPreviewPlaying() const = 0;
  virtual void SeekPreviewTo(double t) = 0;
  // The playing preview past the end of its group: looping, it starts
  // again at 0; otherwise it pauses at the end and says so ("Play"). True
  // when it paused.
  virtual bool HoldPreviewAtEnd(bool loop) = 0;
  // What "Play" / "Pause" does.
  virtual void TogglePreview() = 0;
};

class CPlaybackSession {
 public:
  enum class Mode { kPlayer, kEditor };

  // demoTime is the application's demo time, which the session writes.
  CPlaybackSession(Mode mode, IPlaybackHost& host, double& demoTime);
  ~CPlaybackSession();
  CPlaybackSession(const CPlaybackSession&) = delete;
  CPlaybackSession& operator=(const CPlaybackSession&) = delete;

  Mode GetMode() const { return mode_; }

  // Options, before the first frame:
  // The player refuses a demo that would play for ever (no group "main",
  // or one of no finite length) once it is loaded, with a line on the
  // debug output, and ends the process with exit code 1.
  void RefuseEndlessDemo() { refuseEndless_ = true; }
  // The player starts again at 0 when "main" is over instead of ending; the
  // editor's preview starts again at the end of the shown group.
  void LoopDemo() { loop_ = true; }
  // Playback begins at seconds (at least 0): the player's demo time (a
  // start past the end of "main" is refused, as an endless demo is), or the
  // editor's preview.
  void StartAt(double seconds) { startTime_ = seconds; }
  // Times every player frame with profiler (not owned; null: none), and
  // the editor's frames of the playing preview, which feed the cost strip.
  // The editor uses a profiler of its own unless given one.
  void SetProfiler(CEffectProfiler* profiler);
  CEffectProfiler* GetProfiler() const { return profiler_; }
  const CCostStrip& GetCostStrip() const { return costStrip_; }

  // The frame:
  // The playback frame: clears the picture, lets the mesh stacks run again,
  // and plays (the first frame: FirstFrame).
  void Frame();
  // Loads "demo.dem", tells the framework the frame shows nothing of the
  // demo, and places the clock at the start time.
  void FirstFrame();
  // The overlay, over whatever the frame drew.
  void DrawOverlay() const;

  // Keys:
  // A playback key: true when the session took it. In the editor the keys
  // drive the preview, unless a text box has the focus.
  bool OnKey(int key);
  void OnKeyUp(int key) { playbackKeys_.OnKeyUp(key); }

  // Follows a sync tracker (not owned; null: none): every frame the client
  // moves the player's clock, or the editor's preview, as the tracker
  // seeks and pauses, and the window title says how the connection stands.
  // The player then does not end with "main": it waits at its end for the
  // next seek.
  void FollowTracker(CSyncClient* client);
  const CSyncClient* GetTracker() const { return syncClient_; }

  // Whether the player's clock stands still (Space).
  // The player's clock stands still from its start, as after Space.
  void StartPaused() { playerClock_.Pause(); }
  bool IsPlayerPaused() const { return !playerClock_.IsPlaying(); }
  bool IsOverlayShown() const { return overlay_.visible; }

  // The document the first frame loads and the player follows on disk.
  static constexpr const char* kDefaultDocument = "demo.dem";

 private:
  void ClearPicture();
  void PlayerFrame();
  void EditorFrame();
  void BeginPlayback();
  void RefuseIfEndless();
  // The player's document changed on disk: the demo read again replaces
  // the one playing, at the same demo time; one that does not read whole
  // leaves it playing.
  void FollowDocumentChange();
  // The player's clock, the demo and its music go to t.
  void SeekPlayer(double t);
  // The tracker's part of a frame: the client's poll, the title, and the
  // player's stop at the end of "main".
  void FollowTrackerFrame();
  class CTrackerClock;
  // The profiler, if any, starts timing a frame at the demo time.
  void BeginProfiledFrame();
  bool Paused() const;

  const Mode mode_;
  IPlaybackHost& host_;
  double& demoTime_;
  bool firstFrame_ = true;
  bool refuseEndless_ = false;
  bool loop_ = false;
  double startTime_ = 0.0;
  uint64_t documentVersion_ = 0;  // of kDefaultDocument on disk when loaded
  // The player's demo clock: it follows the millisecond timer from the
  // first drawn frame on, playing unless paused.
  CPreviewClock playerClock_;
  CSyncClient* syncClient_ = nullptr;
  std::unique_ptr<CTrackerClock> trackerClock_;
  uint64_t syncStatusShown_ = 0;  // the client's status version in the title
  CPlaybackKeys playbackKeys_;
  CPlaybackOverlay overlay_;
  // Frame timing: the profiler in use, the editor's own one, the costs the
  // timeline shows, and the number of the next frame timed.
  CEffectProfiler* profiler_ = nullptr;
  std::unique_ptr<CEffectProfiler> ownProfiler_;
  CCostStrip costStrip_;
  uint64_t profiledFrames_ = 0;
};

}  // namespace Mosa
