// The player following a tracker, frame by frame on the recording timer,
// with the test tracker on 127.0.0.1: the tracks the document names are
// asked for, SET_ROW moves the demo time, PAUSE stops and starts the
// clock, rows go back while it plays, a seek past the end of "main" waits
// there instead of ending the program, and the title says how the
// connection stands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "demo/sync.h"
#include "demo/sync_client.h"
#include "editor/group_editor.h"
#include "editor/sync_panel.h"
#include "effects/effect_draw_visual.h"
#include "tests/editor/editor_shell_fixture.h"
#include "tests/support/sync_tracker.h"

namespace Mosa::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class MosaSyncTest : public EditorShellFixture {
 protected:
  MosaSyncTest() : EditorShellFixture(/*editing=*/false) {
    GetSync().Reset();
    client = std::make_unique<CSyncClient>(GetSync(), "127.0.0.1", tracker.Port());
    pump = [this] {
      services.timer.Advance(10);
      framework.Frame(0.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  }
  ~MosaSyncTest() override {
    app.reset();
    GetSync().Reset();
  }

  // "main" of 10 s with a rectangle whose right edge is the track "edge".
  void SaveDemo() {
    CDemo demo;
    CGroup& main = *demo.FindGroup("main");
    main.length = 10.0;
    auto* visual = new CEffectDrawVisual;
    visual->name = "box";
    visual->end = 10.0;
    static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(*visual).SetReference("x2", "sync",
                                                                                        "edge");
    main.effects.emplace_back(visual);
    ASSERT_TRUE(Mosa::SaveDemo("demo.dem", demo));
  }

  std::string Title() const {
    return services.windowTitle.titles.empty() ? "" : services.windowTitle.titles.back();
  }

  SyncTracker tracker;
  std::unique_ptr<CSyncClient> client;
  SyncTracker::Pump pump;
};

TEST_F(MosaSyncTest, ThePlayerFollowsTheTrackersSeeksAndPausesAndWaitsAtTheEnd) {
  SaveDemo();
  app->FollowTracker(client.get());
  framework.Frame(0.0);  // the load
  ASSERT_TRUE(tracker.Accept(pump));
  EXPECT_THAT(tracker.WaitForTracks(1, pump), ElementsAre("edge"));
  ASSERT_TRUE(PumpUntil(pump, [&] {
    return Title().find("sync: connected to 127.0.0.1:") != std::string::npos;
  })) << Title();
  EXPECT_THAT(Title(), ::testing::StartsWith("Zef 2005 Window - "));

  ASSERT_TRUE(tracker.Pause(true));
  ASSERT_TRUE(PumpUntil(pump, [&] { return app->IsPlayerPaused(); }));
  // Row 32 at 16 rows a second is 2 s; paused, the time stands there.
  ASSERT_TRUE(tracker.SetRow(32));
  ASSERT_TRUE(PumpUntil(pump, [&] { return app->demoTime == 2.0; })) << app->demoTime;
  for (int i = 0; i < 10; ++i) pump();
  EXPECT_EQ(app->demoTime, 2.0);
  ASSERT_TRUE(tracker.SetKey("edge", {32, 0.5f}));
  ASSERT_TRUE(PumpUntil(pump, [&] { return GetSync().CurrentValue(0) == 0.5f; }));

  // Played, the rows go back to the tracker as the time moves on.
  ASSERT_TRUE(tracker.Pause(false));
  EXPECT_GE(tracker.WaitForRow([](uint32_t row) { return row > 33; }, pump), 34);
  EXPECT_GT(app->demoTime, 2.0);

  // A seek past the end of "main" waits at the end, paused; nothing ends.
  ASSERT_TRUE(tracker.SetRow(16 * 30));
  ASSERT_TRUE(PumpUntil(pump, [&] { return app->demoTime == 10.0 && app->IsPlayerPaused(); }))
      << app->demoTime;
  for (int i = 0; i < 10; ++i) pump();
  EXPECT_EQ(app->demoTime, 10.0);
  EXPECT_THAT(services.processExit.codes, ::testing::IsEmpty());

  // The tracker gone: said in the title; the demo plays on with its keys.
  tracker.Disconnect();
  ASSERT_TRUE(PumpUntil(pump, [&] {
    return Title().find("lost the tracker") != std::string::npos;
  })) << Title();
  EXPECT_EQ(GetSync().Track(0).Keys().size(), 1u);
}

TEST_F(MosaSyncTest, WithoutATrackerThePlayerEndsWithMainAsBefore) {
  SaveDemo();
  framework.Frame(0.0);
  EXPECT_EQ(GetSync().TrackCount(), 1u);
  framework.Frame(0.0);  // the clock starts
  services.timer.Advance(11000);
  framework.Frame(0.0);
  EXPECT_THAT(services.processExit.codes, ElementsAre(0));
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

class EditorSyncTest : public EditorShellFixture {
 protected:
  EditorSyncTest() : EditorShellFixture(/*editing=*/true) { GetSync().Reset(); }
  ~EditorSyncTest() override {
    app.reset();
    GetSync().Reset();
  }
};

// In the editor the tracker moves the preview: SET_ROW seeks it, PAUSE 0
// plays it (the "Play" button says "Pause"), PAUSE 1 stops it.
TEST_F(EditorSyncTest, TheTrackerSeeksPlaysAndPausesThePreview) {
  SyncTracker tracker;
  CSyncClient client(GetSync(), "127.0.0.1", tracker.Port());
  app->FollowTracker(&client);
  const SyncTracker::Pump pump = [&] {
    services.timer.Advance(10);
    framework.Frame(0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) pump();
    return done();
  };
  framework.Frame(0.0);  // the load ("File doesn't exist": an empty demo)
  app->messageBoxes.Clear();
  ASSERT_TRUE(tracker.Accept(pump));
  ASSERT_TRUE(tracker.SetRow(48));  // 3 s
  ASSERT_TRUE(until([&] { return app->GetPreviewTime() == 3.0; })) << app->GetPreviewTime();
  ASSERT_TRUE(tracker.Pause(false));
  ASSERT_TRUE(until([&] { return app->groupEditor->IsPlaying(); }));
  EXPECT_EQ(app->playButton->text, "Pause");
  EXPECT_GE(tracker.WaitForRow([](uint32_t row) { return row > 48; }, pump), 49);
  ASSERT_TRUE(tracker.Pause(true));
  ASSERT_TRUE(until([&] { return !app->groupEditor->IsPlaying(); }));
  EXPECT_EQ(app->playButton->text, "Play");
}

}  // namespace
}  // namespace Mosa::Testing

namespace Mosa::Testing {
namespace {

// The Sync panel without a tracker: the track of the loaded demo is
// listed, a key typed in and set shows at once, Ctrl+Z takes it back and
// Ctrl+Y gives it again, and "Save Demo" writes the keyed track's file.
TEST_F(EditorSyncTest, TheSyncPanelKeysATrackWithUndoAndSavesItsFile) {
  {
    CDemo demo;
    auto* visual = new CEffectDrawVisual;
    visual->name = "box";
    visual->end = 60.0;
    static_cast<Orka::Patterns::CParametrizableAgregation<float>&>(*visual).SetReference("x2", "sync",
                                                                                        "edge");
    demo.FindGroup("main")->effects.emplace_back(visual);
    ASSERT_TRUE(Mosa::SaveDemo("demo.dem", demo));
  }
  framework.Frame(0.0);  // the load
  ASSERT_EQ(GetSync().TrackCount(), 1u);
  Click(app->syncButton);
  ASSERT_TRUE(app->syncPanel->trackList->visible);
  EXPECT_FALSE(app->effectClassList->visible);
  framework.Frame(0.0);
  EXPECT_THAT(Rows(app->syncPanel->trackList), ElementsAre("edge = 0"));

  ClickRow(app->syncPanel->trackList, 0);
  Retype(app->syncPanel->valueBox, "0.75");
  Click(app->syncPanel->setKeyButton);
  EXPECT_THAT(GetSync().Track(0).Keys(), ElementsAre(CSyncKey{0, 0.75f, SyncInterpolation::kStep}));
  framework.Frame(0.0);
  EXPECT_THAT(Rows(app->syncPanel->trackList), ElementsAre("edge = 0.75"));

  Undo();
  EXPECT_TRUE(GetSync().Track(0).Keys().empty());
  Redo();
  EXPECT_EQ(GetSync().Track(0).Keys().size(), 1u);

  ASSERT_TRUE(app->SaveDemo("demo.dem"));
  CSyncTrack saved;
  ASSERT_TRUE(ReadSyncTrackFile("sync_edge.track", &saved));
  EXPECT_EQ(saved.Keys(), GetSync().Track(0).Keys());
  // The key is undone after the save: the next save writes the track again.
  Undo();
  ASSERT_TRUE(app->SaveDemo("demo.dem"));
  ASSERT_TRUE(ReadSyncTrackFile("sync_edge.track", &saved));
  EXPECT_TRUE(saved.Keys().empty());
}

}  // namespace
}  // namespace Mosa::Testing
