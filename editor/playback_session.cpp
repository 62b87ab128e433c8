// The playback session: the playback frame, the player's clock and its
// end, the editor's preview frame, the playback keys and frame timing.
//
// [SECTION] Construction and options
// [SECTION] The frame
// [SECTION] The player
// [SECTION] The editor's preview
// [SECTION] Keys
#include "editor/playback_session.h"

#include <algorithm>
#include <cmath>

#include "controls/control.h"
#include "controls/text_box.h"
#include "demo/demo.h"
#include "demo/demo_document.h"
#include "demo/music_transport.h"
#include "demo/sync.h"
#include "demo/sync_client.h"
#include "editor/effect_control.h"
#include "engine/zef.h"
#include "generators/mosa_mesh.h"
#include "platform/file_watch.h"
#include "platform/framework.h"
#include "platform/services.h"

namespace Mosa {

namespace Platform = Orka::Platform;

//-----------------------------------------------------------------------------
// [SECTION] Construction and options
//-----------------------------------------------------------------------------

// The clock a sync tracker moves: the player's, or the editor's preview.
class CPlaybackSession::CTrackerClock final : public ISyncClock {
 public:
  explicit CTrackerClock(CPlaybackSession& session) : session_(session) {}

  double GetTime() const override { return session_.demoTime_; }
  bool IsPlaying() const override {
    if (session_.mode_ == Mode::kPlayer) return session_.playerClock_.IsPlaying();
    return session_.host_.HasPreview() && session_.host_.IsPreviewPlaying();
  }
  void Seek(double t) override {
    t = std::max(0.0, t);
    if (session_.mode_ == Mode::kPlayer) {
      session_.SeekPlayer(t);
    } else if (session_.host_.HasPreview()) {
      session_.host_.SeekPreviewTo(t);
      session_.demoTime_ = session_.host_.PreviewTime();
    }
  }
  void SetPlaying(bool playing) override {
    if (playing == IsPlaying()) return;
    if (session_.mode_ == Mode::kEditor) {
      if (session_.host_.HasPreview()) session_.host_.TogglePreview();
      return;
    }
    if (playing)
      session_.playerClock_.Play();
    else
      session_.playerClock_.Pause();
    GetMusicTransport().Hold(!playing);
  }

 private:
  CPlaybackSession& session_;
};

CPlaybackSession::CPlaybackSession(Mode mode, IPlaybackHost& host, double& demoTime)
    : mode_(mode), host_(host), demoTime_(demoTime) {
  playerClock_.Play();
  if (mode_ == Mode::kEditor) SetProfiler(nullptr);
}

CPlaybackSession::~CPlaybackSession() {
  if (profiler_) profiler_->RemoveSink(&costStrip_);
}

void CPlaybackSession::SetProfiler(CEffectProfiler* profiler) {
  if (profiler_) profiler_->RemoveSink(&costStrip_);
  const bool editor = mode_ == Mode::kEditor;
  if (!profiler && editor) {
    if (!ownProfiler_) ownProfiler_ = std::make_unique<CEffectProfiler>();
    profiler = ownProfiler_.get();
  }
  profiler_ = profiler;
  if (profiler_ && editor) profiler_->AddSink(&costStrip_);
}

//-----------------------------------------------------------------------------
// [SECTION] The frame
//-----------------------------------------------------------------------------

void CPlaybackSession::Frame() {
  ClearPicture();
  // Mesh stacks run at most once per frame: clear last frame's marks.
  for (const auto& [key, mesh] : GetMeshMap()) {
    if (mesh) mesh->ResetModifiers();
  }
  if (firstFrame_) {
    FirstFrame();
    return;
  }
  overlay_.Tick();
  if (mode_ == Mode::kEditor)
    EditorFrame();
  else
    PlayerFrame();
}

void CPlaybackSession::ClearPicture() {
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  if (!device) return;
  // The frame glue began the scene after clearing the whole target; clear
  // again outside a scene: black everywhere, grey in the picture area.
  device->EndScene();
  device->SetRenderState(Platform::RenderState::kAlphaBlendEnable, 0);
  const uint32_t targetAndDepth = Platform::kClearTarget | Platform::kClearZBuffer;
  device->SetViewport(engine->GetFullViewport());
  device->Clear(targetAndDepth, 0x00000000, 1.0f, 0);
  device->SetViewport(engine->GetPictureViewport());
  device->Clear(targetAndDepth, 0xFF969696, 1.0f, 0);
  device->BeginScene();
}

void CPlaybackSession::FirstFrame() {
  firstFrame_ = false;
  documentVersion_ = Platform::GetFileVersion(kDefaultDocument);
  host_.LoadDocument(kDefaultDocument);
  if (refuseEndless_ && mode_ == Mode::kPlayer) RefuseIfEndless();
  // The load frame only prepares; recordings start with the demo.
  if (Platform::Framework* framework = Platform::GetFramework()) framework->OmitFrame();
  BeginPlayback();
}

void CPlaybackSession::BeginPlayback() {
  if (mode_ == Mode::kEditor) {
    if (host_.HasPreview() && startTime_ > 0.0) host_.SeekPreviewTo(startTime_);
    return;
  }
  const CGroup* main = host_.PlayingDemo().FindGroup("main");
  if (main && startTime_ > main->length) {
    Platform::ErrorString("ERROR: cannot start " + std::string(kDefaultDocument) + " at " +
                          EffectTimeText(startTime_) + " s: its group \"main\" ends at " +
                          EffectTimeText(main->length) + " s\n");
    Platform::GetProcessExit().Exit(1);
    return;
  }
  if (startTime_ > 0.0) SeekPlayer(startTime_);
  // A looping demo plays until its frames are done.
  Platform::Framework* framework = Platform::GetFramework();
  if (framework && main && !loop_) framework->SetPlayLength(main->length - startTime_);
}

void CPlaybackSession::BeginProfiledFrame() {
  if (!profiler_) return;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  Platform::Device* device = engine ? engine->GetDevice() : nullptr;
  profiler_->BeginFrame(profiledFrames_++, demoTime_,
                        device ? device->GetGpuTimestamps() : nullptr);
}

bool CPlaybackSession::Paused() const {
  if (mode_ == Mode::kEditor) return !host_.HasPreview() || !host_.IsPreviewPlaying();
  return !playerClock_.IsPlaying();
}

void CPlaybackSession::DrawOverlay() const { overlay_.Draw(demoTime_, Paused()); }

//-----------------------------------------------------------------------------
// [SECTION] The player
//-----------------------------------------------------------------------------

void CPlaybackSession::PlayerFrame() {
  demoTime_ = playerClock_.Advance();
  if (syncClient_) FollowTrackerFrame();
  // Paused, the music stands at the demo time.
  GetMusicTransport().Hold(!playerClock_.IsPlaying());
  FollowDocumentChange();
  // Track files saved meanwhile (by a tracker driving another run) are
  // read again; a tracker of this run holds the keys itself.
  if (!syncClient_) GetSync().FollowFileChanges();

  // Without a "main" group the demo has no end; it plays (draws nothing)
  // until the window closes.
  CDemo& demo = host_.PlayingDemo();
  const CGroup* main = demo.FindGroup("main");
  if (main && main->length < demoTime_) {
    if (!loop_) {
      Platform::GetProcessExit().Exit(0);
      return;
    }
    SeekPlayer(0.0);
  }
  BeginProfiledFrame();
  demo.Render(demoTime_);
  if (profiler_) profiler_->EndFrame();
}

void CPlaybackSession::FollowDocumentChange() {
  const uint64_t version = Platform::GetFileVersion(kDefaultDocument);
  if (version == documentVersion_) return;
  documentVersion_ = version;
  std::unique_ptr<CDemo> reloaded = ReloadDemo(kDefaultDocument);
  if (!reloaded) return;
  host_.TakeReloadedDemo(std::move(reloaded));
  CDemo& demo = host_.PlayingDemo();
  GetMusicTransport().StartOver(demo);
  demo.SeekAll(demoTime_, nullptr);
}

void CPlaybackSession::FollowTracker(CSyncClient* client) {
  syncClient_ = client;
  if (client && !trackerClock_) trackerClock_ = std::make_unique<CTrackerClock>(*this);
}

void CPlaybackSession::FollowTrackerFrame() {
  syncClient_->Update(*trackerClock_, Platform::GetTimer().Milliseconds());
  if (syncClient_->StatusVersion() != syncStatusShown_) {
    syncStatusShown_ = syncClient_->StatusVersion();
    Platform::GetWindowTitle().Set(std::string(Orka::Zef::kWindowTitle) + " - " +
                                   syncClient_->StatusText());
  }
  // A tracker seeks anywhere, and the player waits at the end of "main"
  // for the next seek instead of ending.
  const CGroup* main = mode_ == Mode::kPlayer ? host_.PlayingDemo().FindGroup("main") : nullptr;
  if (main && demoTime_ > main->length) {
    SeekPlayer(main->length);
    trackerClock_->SetPlaying(false);
  }
}

void CPlaybackSession::SeekPlayer(double t) {
  playerClock_.Seek(t);
  demoTime_ = t;
  host_.PlayingDemo().SeekAll(t, nullptr);
}

void CPlaybackSession::RefuseIfEndless() {
  const CDemo& demo = host_.PlayingDemo();
  const CGroup* main = demo.FindGroup("main");
  if (main && std::isfinite(main->length)) return;
  const std::string why = main                  ? "its group \"main\" has no finite length"
                          : demo.groups.empty() ? "it holds no groups"
                                                : "it has no group \"main\"";
  Platform::ErrorString(std::string("ERROR: cannot render ") + kDefaultDocument + ": " + why +
                        ", so the demo never ends; --frames N renders N frames of it\n");
  Platform::GetProcessExit().Exit(1);
}

//-----------------------------------------------------------------------------
// [SECTION] The editor's preview
//-----------------------------------------------------------------------------

void CPlaybackSession::EditorFrame() {
  // The timeline's group plays at the preview time; the editor never ends
  // with the demo. The music plays only while the preview does: paused, it
  // stands at the preview time.
  const bool preview = host_.HasPreview();
  demoTime_ = preview ? host_.AdvancePreview() : 0.0;
  if (syncClient_) FollowTrackerFrame();
  // Past the end of its group the preview stops there, its last picture
  // held, or, looping, starts again.
  CGroup* shown = preview ? host_.PreviewedGroup() : nullptr;
  if (shown && host_.IsPreviewPlaying() && shown->length < demoTime_) {
    host_.HoldPreviewAtEnd(loop_);
    demoTime_ = host_.PreviewTime();
  }
  const bool playing = preview && host_.IsPreviewPlaying();
  GetMusicTransport().Hold(!playing);
  // The playing preview's frames are timed for the cost strip.
  if (playing && shown) BeginProfiledFrame();
  if (shown) shown->Render(demoTime_);
  if (profiler_) profiler_->EndFrame();
}

//-----------------------------------------------------------------------------
// [SECTION] Keys
//-----------------------------------------------------------------------------

bool CPlaybackSession::OnKey(int key) {
  using Kind = CPlaybackAction::Kind;
  const CPlaybackAction action = playbackKeys_.OnKeyDown(key);
  switch (action.kind) {
    case Kind::kNone: return false;
    case Kind::kToggleOverlay: overlay_.visible = !overlay_.visible; return true;
    case Kind::kTogglePause:
    case Kind::kSeek: break;
  }
  if (mode_ == Mode::kEditor) {
    // Whatever a text box types is its own.
    if (!host_.HasPreview() ||
        dynamic_cast<Orka::App::Controls::CTextBox*>(Orka::App::GetFocusedControl()))
      return false;
    if (action.kind == Kind::kTogglePause) {
      host_.TogglePreview();
    } else {
      const CGroup* shown = host_.PreviewedGroup();
      host_.SeekPreviewTo(action.SeekTarget(host_.PreviewTime(), shown ? shown->length : 0.0));
    }
    return true;
  }
  if (action.kind == Kind::kTogglePause) {
    if (playerClock_.IsPlaying())
      playerClock_.Pause();
    else
      playerClock_.Play();
    GetMusicTransport().Hold(!playerClock_.IsPlaying());
  } else {
    const CGroup* main = host_.PlayingDemo().FindGroup("main");
    SeekPlayer(action.SeekTarget(playerClock_.PreviewTime(), main ? main->length : 0.0));
  }
  return true;
}

}  // namespace Mosa
