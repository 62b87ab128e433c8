// The playback session on its own, with a host standing in for the
// application (no controls, no device): the first frame's load, the
// player's clock, end and loop, the refusals, the playback keys in the
// player and in the editor, and the music held through the transport.
#include "editor/playback_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/music_transport.h"
#include "platform/services/recording_services.h"
#include "platform/window_message.h"

namespace Mosa {
namespace {

namespace VK = Orka::Platform::VK;
using Mode = CPlaybackSession::Mode;

// The music as the session drives it: the last hold asked for.
class RecordingTransport : public IMusicTransport {
 public:
  void Hold(bool held) override { holds.push_back(held); }
  void Release() override { ++releases; }
  void StartOver(const CDemo&) override { ++startOvers; }
  double Seconds() const override { return -1.0; }
  std::vector<bool> holds;
  int releases = 0, startOvers = 0;
};

class FakeHost : public IPlaybackHost {
 public:
  CDemo& PlayingDemo() override { return *demo; }
  void LoadDocument(const std::string& fileName) override {
    loads.push_back(fileName);
    demo = std::make_unique<CDemo>();
    demo->FindGroup("main")->length = mainLength;
  }
  void TakeReloadedDemo(std::unique_ptr<CDemo> reloaded) override { demo = std::move(reloaded); }
  bool HasPreview() const override { return preview; }
  CGroup* PreviewedGroup() const override { return demo->FindGroup("main"); }
  double AdvancePreview() override { return clock.Advance(); }
  double PreviewTime() const override { return clock.PreviewTime(); }
  bool IsPreviewPlaying() const override { return clock.IsPlaying(); }
  void SeekPreviewTo(double t) override { clock.Seek(t); }
  bool HoldPreviewAtEnd(bool loop) override {
    if (loop) {
      clock.Seek(0.0);
      return false;
    }
    clock.Pause();
    clock.Seek(demo->FindGroup("main")->length);
    return true;
  }
  void TogglePreview() override {
    ++toggles;
    if (clock.IsPlaying())
      clock.Pause();
    else
      clock.Play();
  }

  std::unique_ptr<CDemo> demo = std::make_unique<CDemo>();
  double mainLength = 10.0;
  bool preview = true;
  CPreviewClock clock;
  std::vector<std::string> loads;
  int toggles = 0;
};

class PlaybackSessionTest : public ::testing::Test {
 protected:
  PlaybackSessionTest() { SetMusicTransport(&transport); }
  ~PlaybackSessionTest() override { SetMusicTransport(nullptr); }

  void Make(Mode mode) { session = std::make_unique<CPlaybackSession>(mode, host, demoTime); }
  // A frame milliseconds after the last.
  void FrameAfter(uint32_t milliseconds) {
    services.timer.Advance(milliseconds);
    session->Frame();
  }

  Orka::Platform::ScopedRecordingServices services;
  RecordingTransport transport;
  FakeHost host;
  double demoTime = -1.0;
  std::unique_ptr<CPlaybackSession> session;
};

TEST_F(PlaybackSessionTest, TheFirstFrameLoadsTheDocumentAndThePlayerFollowsTheTimer) {
  Make(Mode::kPlayer);
  session->Frame();
  EXPECT_EQ(host.loads, std::vector<std::string>{"demo.dem"});
  FrameAfter(0);
  EXPECT_DOUBLE_EQ(demoTime, 0.0);
  FrameAfter(1500);
  EXPECT_DOUBLE_EQ(demoTime, 1.5);
  EXPECT_EQ(host.loads.size(), 1u) << "only the first frame loads";
  ASSERT_FALSE(transport.holds.empty());
  EXPECT_FALSE(transport.holds.back()) << "the music plays with the clock";
  EXPECT_TRUE(services.processExit.codes.empty());
}

TEST_F(PlaybackSessionTest, ThePlayerEndsPastMainOrStartsAgainWhenLooping) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    services.processExit.codes.clear();
    Make(Mode::kPlayer);
    if (loop) session->LoopDemo();
    session->Frame();
    FrameAfter(0);
    FrameAfter(10000);  // exactly the end: still playing
    EXPECT_TRUE(services.processExit.codes.empty());
    FrameAfter(100);
    if (loop) {
      EXPECT_TRUE(services.processExit.codes.empty());
      EXPECT_DOUBLE_EQ(demoTime, 0.0);
    } else {
      EXPECT_EQ(services.processExit.codes, std::vector<int>{0});
    }
  }
}

TEST_F(PlaybackSessionTest, ThePlayerRefusesAnEndlessDemoAndAStartPastTheEnd) {
  struct Case {
    const char* name;
    double mainLength, start;
    bool refuseEndless;
    std::vector<int> exits;
  };
  const Case cases[] = {
      {"a finite demo plays", 10.0, 0.0, true, {}},
      {"an endless demo is refused when asked", INFINITY, 0.0, true, {1}},
      {"and plays when not", INFINITY, 0.0, false, {}},
      {"a start past the end is refused", 10.0, 12.0, false, {1}},
      {"a start within plays from there", 10.0, 4.0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.processExit.codes.clear();
    host.mainLength = c.mainLength;
    Make(Mode::kPlayer);
    if (c.refuseEndless) session->RefuseEndlessDemo();
    session->StartAt(c.start);
    session->Frame();
    EXPECT_EQ(services.processExit.codes, c.exits);
    if (c.exits.empty() && c.start > 0.0) {
      FrameAfter(0);
      EXPECT_DOUBLE_EQ(demoTime, c.start);
    }
  }
}

TEST_F(PlaybackSessionTest, SpaceAndTheArrowsDriveThePlayersClockWithTheMusic) {
  Make(Mode::kPlayer);
  session->Frame();
  FrameAfter(0);
  FrameAfter(2000);
  EXPECT_TRUE(session->OnKey(VK::kSpace));
  session->OnKeyUp(VK::kSpace);
  EXPECT_TRUE(session->IsPlayerPaused());
  EXPECT_TRUE(transport.holds.back()) << "the music stops at once";
  FrameAfter(3000);
  EXPECT_DOUBLE_EQ(demoTime, 2.0) << "paused, the time stands";
  EXPECT_TRUE(session->OnKey(VK::kRight));
  session->OnKeyUp(VK::kRight);
  FrameAfter(0);
  EXPECT_DOUBLE_EQ(demoTime, 3.0);
  EXPECT_FALSE(session->OnKey('A')) << "not a playback key";
  EXPECT_TRUE(session->OnKey(VK::kF1));
  EXPECT_TRUE(session->IsOverlayShown());
}

TEST_F(PlaybackSessionTest, InTheEditorTheKeysDriveThePreviewAndTheMusicFollowsIt) {
  Make(Mode::kEditor);
  session->Frame();
  FrameAfter(0);
  EXPECT_TRUE(transport.holds.back()) << "the preview starts paused, the music held";
  EXPECT_TRUE(services.processExit.codes.empty());
  EXPECT_TRUE(session->OnKey(VK::kSpace));
  session->OnKeyUp(VK::kSpace);
  EXPECT_EQ(host.toggles, 1);
  FrameAfter(1000);
  EXPECT_DOUBLE_EQ(demoTime, 1.0);
  EXPECT_FALSE(transport.holds.back());
  EXPECT_FALSE(session->IsPlayerPaused()) << "the player's clock is not the preview";
  // The editor never ends with the demo.
  FrameAfter(20000);
  EXPECT_TRUE(services.processExit.codes.empty());
  // The editor times its playing preview for the timeline's cost strip.
  ASSERT_NE(session->GetProfiler(), nullptr);

  host.preview = false;  // no timeline: nothing plays, the keys are not the session's
  EXPECT_FALSE(session->OnKey(VK::kSpace));
  FrameAfter(100);
  EXPECT_DOUBLE_EQ(demoTime, 0.0);
}

TEST_F(PlaybackSessionTest, TheEditorsPreviewHoldsAtTheEndOfItsGroup) {
  Make(Mode::kEditor);
  session->Frame();
  host.TogglePreview();
  FrameAfter(0);
  FrameAfter(9000);
  EXPECT_NEAR(demoTime, 9.0, 1e-9);
  FrameAfter(1500);  // past the end of "main" (10 s)
  EXPECT_DOUBLE_EQ(demoTime, 10.0);
  EXPECT_FALSE(host.clock.IsPlaying());
  FrameAfter(1000);
  EXPECT_DOUBLE_EQ(demoTime, 10.0);
}

TEST_F(PlaybackSessionTest, TheEditorStartsThePreviewAtTheStartTimeAndLoopsIt) {
  Make(Mode::kEditor);
  session->StartAt(3.0);
  session->LoopDemo();
  session->Frame();
  EXPECT_DOUBLE_EQ(host.clock.PreviewTime(), 3.0);
  host.TogglePreview();
  FrameAfter(0);
  FrameAfter(7500);  // past the end of "main" (10 s)
  EXPECT_LT(demoTime, 1.0);
}

}  // namespace
}  // namespace Mosa
